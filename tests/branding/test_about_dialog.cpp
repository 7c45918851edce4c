#include "common/design_scale.h"
#include "branding/about_dialog.h"
#include "branding/link_label.h"
#include "branding/product_addresses.h"
#include "tests/support/test_main.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

class TestAboutDialog : public QObject
{
    Q_OBJECT

private:
    template <typename T = QLabel>
    static T *Child(QWidget &dialog, const char *name)
    {
        T *child = dialog.findChild<T *>(QString::fromLatin1(name));
        if (!child)
            qFatal("no child %s", name);
        return child;
    }

    static QSize Shown(TForm2 &dialog)
    {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            qFatal("dialog not shown");
        return dialog.frameGeometry().size();
    }

private Q_SLOTS:
    void linkShowsProductHomeAndReportsClicks()
    {
        TForm2 dialog;
        Shown(dialog);
        auto *link = Child<LinkLabel>(dialog, "lblLink1");
        QCOMPARE(link->text(), ProductHomeURL());
        QSignalSpy clicked(&dialog, &TForm2::linkClicked);
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() / 2));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(dialog.isVisible());
        // Not set again on a second showing.
        link->setText(QStringLiteral("changed"));
        dialog.hide();
        Shown(dialog);
        QCOMPARE(link->text(), QStringLiteral("changed"));
    }

    // Width = 2 x left of the copyright line + its width + 10; height = top of the maker's line +
    // height of the last line + 75, whatever the texts say.
    void sizeFollowsTheCopyrightLine_data()
    {
        QTest::addColumn<QString>("copyright");
        QTest::addColumn<int>("direction");
        QTest::newRow("longer") << "Copyright \u00A9 2026-2031 Quorlin Software and its partners. All rights reserved." << 1;
        QTest::newRow("shorter") << "\u00A9 2026 Quorlin" << -1;
    }

    void sizeFollowsTheCopyrightLine()
    {
        QFETCH(QString, copyright);
        QFETCH(int, direction);

        TForm2 plain;
        const QSize plainSize = Shown(plain);
        QLabel *plainLine = Child(plain, "Label2");
        QCOMPARE(plainSize.width(), 2 * plainLine->x() + plainLine->width() + 10);
        QCOMPARE(plainSize.height(), Child(plain, "Label3")->y() + Child(plain, "Label8")->height() + 75);

        TForm2 dialog;
        QLabel *line = Child(dialog, "Label2");
        line->setText(copyright);
        const QSize size = Shown(dialog);
        QCOMPARE(size.width(), 2 * line->x() + line->width() + 10);
        QCOMPARE(size.width() - plainSize.width(), line->width() - plainLine->width());
        QCOMPARE((size.width() > plainSize.width()) ? 1 : -1, direction);
        QCOMPARE(size.height(), plainSize.height());
    }

    void otherTextsLeaveTheSizeAlone_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("product name") << "Label1";
        QTest::newRow("invitation") << "Label5";
        QTest::newRow("maker") << "Label3";
        QTest::newRow("credit") << "Label7";
        QTest::newRow("web address") << "Label8";
    }

    void otherTextsLeaveTheSizeAlone()
    {
        QFETCH(QString, label);
        TForm2 plain;
        const QSize plainSize = Shown(plain);

        TForm2 dialog;
        dialog.findChild<QLabel *>(label)->setText(
            QStringLiteral("A text far longer than the copyright line could ever be, on purpose"));
        QCOMPARE(Shown(dialog), plainSize);
    }

    void everyShowingSizesAgain()
    {
        TForm2 dialog;
        const QSize first = Shown(dialog);
        dialog.hide();
        QLabel *line = Child(dialog, "Label2");
        line->setText(line->text() + QStringLiteral(" And then some."));
        const QSize second = Shown(dialog);
        QVERIFY(second.width() > first.width());
        QCOMPARE(second.width(), 2 * line->x() + line->width() + 10);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    void centredWithAFixedBorder()
    {
        TForm2 dialog;
        Shown(dialog);
        const QPoint centre = dialog.screen()->availableGeometry().center();
        QVERIFY(qAbs(dialog.frameGeometry().center().x() - centre.x()) <= 1);
        QVERIFY(qAbs(dialog.frameGeometry().center().y() - centre.y()) <= 1);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    }

    void trademarkFollowsTheProductName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("as built") << QString();
        QTest::newRow("short") << "Q";
        QTest::newRow("long") << "Quorlin Forum Watcher Professional";
    }

    void trademarkFollowsTheProductName()
    {
        QFETCH(QString, name);
        TForm2 dialog;
        QLabel *product = Child(dialog, "Label1");
        if (!name.isEmpty())
            product->setText(name);
        Shown(dialog);
        QLabel *mark = Child(dialog, "Label4");
        QCOMPARE(mark->text(), QStringLiteral("TM"));
        QCOMPARE(mark->x(), product->x() + product->width());
        QCOMPARE(mark->y(), product->y() + Scaled(5));
        QCOMPARE(product->width(), product->sizeHint().width());
    }

    void okClosesTheModalShowing()
    {
        TForm2 dialog;
        QTimer::singleShot(0, &dialog, [&dialog] {
            auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Button1"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }
};

QUORLIN_TEST_MAIN(TestAboutDialog)
#include "test_about_dialog.moc"
