/*
 * Shows the About dialog on a real screen and reads back the geometry, texts and colours of its
 * child labels, found by object name. The geometry tests set any changed text first, then show the
 * dialog, and compare the result with an untouched dialog or with sums over the labels as laid
 * out. Sizes are therefore not written down as pixel totals, which would change with the font.
 */
#include "branding/about_dialog.h"
#include "branding/link_label.h"
#include "branding/product_addresses.h"
#include "tests/support/child.h"
#include "tests/support/theme_palettes.h"
#include "tests/support/widget_test_main.h"
#include "ui/design_scale.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

using namespace quorlin;

// Each test builds its own dialogs on the stack, so a text changed in one does not reach the next.
class TestAboutDialog : public QObject
{
    Q_OBJECT

private:
    // Returns the size with any window frame included. A failed wait ends the run through qFatal,
    // since QVERIFY returns without a value and cannot be used in a function that returns a size.
    static QSize Shown(AboutDialog &dialog)
    {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            qFatal("dialog not shown");
        return dialog.frameGeometry().size();
    }

private Q_SLOTS:
    void linkShowsProductHomeAndReportsClicks()
    {
        AboutDialog dialog;
        Shown(dialog);
        auto *link = Child<LinkLabel>(dialog, "homeLink");
        QCOMPARE(link->text(), ProductHomeURL());
        QSignalSpy clicked(&dialog, &AboutDialog::linkClicked);
        // Two pixels in from the left edge at half height, instead of the widget's centre, which
        // is QTest's default.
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
        // The sign expected of the change in width: 1 for wider than the plain dialog, -1 for
        // narrower.
        QTest::addColumn<int>("direction");
        QTest::newRow("longer") << "Copyright \u00A9 2026-2031 Quorlin Software and its partners. All rights reserved."
                                << 1;
        QTest::newRow("shorter") << "\u00A9 2026 Quorlin" << -1;
    }

    void sizeFollowsTheCopyrightLine()
    {
        QFETCH(QString, copyright);
        QFETCH(int, direction);

        AboutDialog plain;
        const QSize plainSize = Shown(plain);
        QLabel *plainLine = Child<QLabel>(plain, "copyright");
        QCOMPARE(plainSize.width(), 2 * plainLine->x() + plainLine->width() + 10);
        QCOMPARE(plainSize.height(),
                 Child<QLabel>(plain, "company")->y() + Child<QLabel>(plain, "website")->height() + 75);

        AboutDialog dialog;
        QLabel *line = Child<QLabel>(dialog, "copyright");
        // Set before the first showing, because the showing is what sizes the dialog.
        line->setText(copyright);
        const QSize size = Shown(dialog);
        QCOMPARE(size.width(), 2 * line->x() + line->width() + 10);
        // The margins cancel out only if the line starts at the same x in both dialogs, so this
        // also shows that its left edge has not moved.
        QCOMPARE(size.width() - plainSize.width(), line->width() - plainLine->width());
        QCOMPARE((size.width() > plainSize.width()) ? 1 : -1, direction);
        QCOMPARE(size.height(), plainSize.height());
    }

    void otherTextsLeaveTheSizeAlone_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("product name") << "productName";
        QTest::newRow("invitation") << "downloadLine1";
        // The top of this label and the height of the website label enter the dialog's height, yet
        // their texts must not change it.
        QTest::newRow("maker") << "company";
        QTest::newRow("credit") << "developer";
        QTest::newRow("web address") << "website";
    }

    void otherTextsLeaveTheSizeAlone()
    {
        QFETCH(QString, label);
        AboutDialog plain;
        const QSize plainSize = Shown(plain);

        AboutDialog dialog;
        dialog.findChild<QLabel *>(label)->setText(
            QStringLiteral("A text far longer than the copyright line could ever be, on purpose"));
        QCOMPARE(Shown(dialog), plainSize);
    }

    void everyShowingSizesAgain()
    {
        AboutDialog dialog;
        const QSize first = Shown(dialog);
        // Hidden first, because show() on a visible dialog would not be a new showing.
        dialog.hide();
        QLabel *line = Child<QLabel>(dialog, "copyright");
        line->setText(line->text() + QStringLiteral(" And then some."));
        const QSize second = Shown(dialog);
        QVERIFY(second.width() > first.width());
        QCOMPARE(second.width(), 2 * line->x() + line->width() + 10);
        // The limits have to move along with the size: a maximum left from the first showing would
        // hold the dialog at the old width.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    void centredWithAFixedBorder()
    {
        AboutDialog dialog;
        Shown(dialog);
        const QPoint centre = dialog.screen()->availableGeometry().center();
        // One pixel is allowed for rounding: around centre 511, a dialog 350 wide placed at 511 -
        // 175 = 336 spans 336 to 685, whose centre comes out as 510.
        QVERIFY(qAbs(dialog.frameGeometry().center().x() - centre.x()) <= 1);
        QVERIFY(qAbs(dialog.frameGeometry().center().y() - centre.y()) <= 1);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    }

    void trademarkFollowsTheProductName_data()
    {
        QTest::addColumn<QString>("name");
        // An empty name leaves the label's text as the dialog built it.
        QTest::newRow("as built") << QString();
        QTest::newRow("short") << "Q";
        QTest::newRow("long") << "Quorlin Forum Watcher Professional";
    }

    void trademarkFollowsTheProductName()
    {
        QFETCH(QString, name);
        AboutDialog dialog;
        QLabel *product = Child<QLabel>(dialog, "productName");
        if (!name.isEmpty())
            product->setText(name);
        Shown(dialog);
        QLabel *mark = Child<QLabel>(dialog, "trademark");
        QCOMPARE(mark->text(), QStringLiteral("TM"));
        QCOMPARE(mark->x(), product->x() + product->width());
        QCOMPARE(mark->y(), product->y() + Scaled(5));
        // The mark stands at the label's right edge, so a label wider than its text would leave a
        // gap before the mark.
        QCOMPARE(product->width(), product->sizeHint().width());
    }

    // The version of the project as built stands on the product's line, after the mark, inside the
    // dialog and clear of every other text.
    void showsTheVersion()
    {
        AboutDialog dialog;
        Shown(dialog);
        QLabel *version = Child<QLabel>(dialog, "version");
        QCOMPARE(version->text(), QStringLiteral("Version " QUORLIN_PROJECT_VERSION));
        QCOMPARE(ProductVersion(), QStringLiteral(QUORLIN_PROJECT_VERSION));
        QLabel *product = Child<QLabel>(dialog, "productName");
        QLabel *mark = Child<QLabel>(dialog, "trademark");
        QCOMPARE(version->y(), product->y());
        // Strictly greater leaves at least one free pixel: a mark 20 wide at x 100 ends at 119,
        // and the version may start at 121.
        QVERIFY(version->x() > mark->x() + mark->width());
        QVERIFY(dialog.rect().contains(version->geometry()));
        // Geometries are relative to the parent widget, so the comparison relies on the labels
        // sharing one parent.
        for (QLabel *other : dialog.findChildren<QLabel *>())
            if (other != version)
                QVERIFY2(!other->geometry().intersects(version->geometry()), qPrintable(other->objectName()));
    }

    void okClosesTheModalShowing()
    {
        AboutDialog dialog;
        // Queued before exec(), which blocks in its own event loop; the timer fires once that loop
        // runs.
        QTimer::singleShot(0, &dialog, [&dialog] {
            auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("okButton"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    // The texts are in the theme's colours, readable on the dialog, light or dark; the link in the
    // link colour.
    void coloursFollowTheTheme_data() { ThemeRows(); }

    void coloursFollowTheTheme()
    {
        QFETCH(bool, dark);
        const QPalette theme = ThemePalette(dark);
        // Applied before the dialog is built and kept in scope while its colours are read.
        ApplicationPalette applied(theme);
        AboutDialog dialog;
        Shown(dialog);
        const QColor window = dialog.palette().color(QPalette::Window);
        QCOMPARE(window, theme.color(QPalette::Window));
        auto *link = Child<LinkLabel>(dialog, "homeLink");
        // Asking for the label's own foreground role gives the colour its text is drawn in,
        // whichever role that is.
        QCOMPARE(link->palette().color(link->foregroundRole()), theme.color(QPalette::Link));
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            const QColor text = label->palette().color(label->foregroundRole());
            if (label != link)
                QCOMPARE(text, theme.color(QPalette::WindowText));
            // The link is checked here too; matching the theme's colours alone would not show that
            // a text is readable.
            QVERIFY2(ContrastRatio(text, window) >= 3, qPrintable(label->objectName()));
        }
    }
};

QUORLIN_WIDGET_TEST_MAIN(TestAboutDialog)
#include "test_about_dialog.moc"
