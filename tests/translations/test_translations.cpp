#include "app/input_urls_dialog.h"
#include "app/kept_results_window.h"
#include "app/main_window.h"
#include "app/watches_window.h"
#include "branding/about_dialog.h"
#include "engine/search_request.h"
#include "engine/watch_notices.h"
#include "search/webengine_setup.h"
#include "tests/support/child.h"
#include "tests/support/test_session.h"
#include "translations/translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <QXmlStreamReader>

using namespace quorlin;

namespace {

// The English sentences of the German translation that read differently in German, each as a
// pattern in which an argument (%1) stands for any text.
QList<QRegularExpression> EnglishSentences(const QString &tsPath)
{
    QFile file(tsPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QRegularExpression> sentences;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // A plural's forms are elements of their own.
            const QString german = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (german.isEmpty() || german == source)
                continue;
            QString pattern = QRegularExpression::escape(QString(source).remove(QLatin1Char('&')).trimmed());
            pattern.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral(".*"));
            sentences << QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"),
                                            QRegularExpression::DotMatchesEverythingOption);
        }
    }
    return sentences;
}

// Words no German text of the window has: a text that never went through a translation shows one.
const QRegularExpression EnglishWords(QStringLiteral(
    "\\b(the|of|and|or|with|Enter|keywords?|Search|Results|Exit|Stop|Next|Deep|Input|Tools|Help|About|Watch|"
    "Watches|Log|Copy|Save|Open|Quit|Pause|Add|Remove|Change|Run|minutes|Caption|Host|Cancel|Done)\\b"));

} // namespace

// Started in German, every text a user reads of the main window, its menus, the Input URLs,
// Watches and About windows, the status line, a notice and the command line's help is German: none
// is an English sentence of the catalogue, none has an English word. The sponsor's texts and the
// brand's addresses stay as the brand gives them.
class TestTranslations : public QObject
{
    Q_OBJECT

private:
    QList<QRegularExpression> m_english = EnglishSentences(QStringLiteral(GERMAN_TS));
    QStringList m_problems;

    void Check(const QString &where, const QString &shown)
    {
        const QString text = QString(shown).remove(QLatin1Char('&')).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1String("http")))
            return;
        for (const QRegularExpression &sentence : std::as_const(m_english))
            if (sentence.match(text).hasMatch())
                return void(m_problems << where + QStringLiteral(": \"") + text + QStringLiteral("\" is English"));
        if (EnglishWords.match(text).hasMatch())
            m_problems << where + QStringLiteral(": \"") + text + QStringLiteral("\" has an English word");
    }

    // Each problem on a line of its own: a message of QTest's own is cut short.
    void Report()
    {
        for (const QString &problem : std::as_const(m_problems))
            qWarning("%s", qPrintable(problem));
        QCOMPARE(m_problems.size(), 0);
    }

    void CheckActions(const QString &where, const QList<QAction *> &actions)
    {
        for (QAction *action : actions) {
            Check(where + QStringLiteral(" action"), action->text());
            Check(where + QStringLiteral(" tooltip"),
                  action->toolTip() == action->text() ? QString() : action->toolTip());
            if (QMenu *menu = action->menu()) {
                Q_EMIT menu->aboutToShow();
                CheckActions(where + QStringLiteral(" > ") + action->text(), menu->actions());
            }
        }
    }

    // Every text a widget and its children show or name.
    void Walk(QWidget &top)
    {
        QList<QWidget *> widgets = top.findChildren<QWidget *>();
        widgets.prepend(&top);
        for (QWidget *widget : std::as_const(widgets)) {
            if (widget->objectName().startsWith(QLatin1String("sponsorLink")))
                continue; // the sponsor's own texts
            const QString where = top.objectName() + QLatin1Char('/') + widget->objectName();
            Check(where + QStringLiteral(" title"), widget->isWindow() ? widget->windowTitle() : QString());
            Check(where + QStringLiteral(" name"), widget->accessibleName());
            Check(where + QStringLiteral(" tooltip"), widget->toolTip());
            if (auto *label = qobject_cast<QLabel *>(widget))
                Check(where, label->text());
            if (auto *button = qobject_cast<QAbstractButton *>(widget))
                Check(where, button->text());
            if (auto *edit = qobject_cast<QLineEdit *>(widget))
                Check(where + QStringLiteral(" placeholder"), edit->placeholderText());
            if (auto *box = qobject_cast<QComboBox *>(widget); box && box->objectName() != QLatin1String("deepSiteBox"))
                for (int i = 0; i < box->count(); ++i)
                    Check(where, box->itemText(i));
            if (auto *view = qobject_cast<QTreeView *>(widget); view && view->model())
                for (int column = 0; column < view->model()->columnCount(); ++column)
                    Check(where + QStringLiteral(" header"),
                          view->model()->headerData(column, Qt::Horizontal).toString());
            CheckActions(where, widget->actions());
        }
    }

private Q_SLOTS:
    // The check knows an English sentence of the catalogue, one with an argument, and English the
    // catalogue never saw.
    void theCheckKnowsEnglish()
    {
        QVERIFY(m_english.size() > 100);
        Check(QStringLiteral("probe"), QStringLiteral("&Search"));
        Check(QStringLiteral("probe"), QStringLiteral("Log in to http://forum.example/"));
        Check(QStringLiteral("probe"), QStringLiteral("a site of the forum"));
        Check(QStringLiteral("probe"), QStringLiteral("Suchen"));
        QCOMPARE(m_problems.size(), 3);
        m_problems.clear();
    }

    void windowsSpeakGerman()
    {
        QTemporaryDir home;
        const QString store = home.filePath(QStringLiteral("Quorlin.conf"));
        QFile file(store);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A second site that cannot be read: the window says so beside the count.
        file.write("[General]\nURL1=http://a.example/\nMenu1=*\nURL2=http://b.example/\nMenu2=*\n");
        file.close();
        TestSession session(store);
        session.First().AddPage(QStringLiteral("http://a.example/"),
                                {{QStringLiteral("http://a.example/1"), QStringLiteral("apple one")}});
        session.First().Unreachable(QStringLiteral("http://b.example/"));
        MainWindow main(*session);
        InputUrlsDialog inputUrls(session->UserSettings(), &main);
        WatchesWindow watches(*session, &main);
        AboutDialog about(&main);
        main.SetDialogs(&about, &inputUrls);
        main.SetWatchesWindow(&watches);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        Child<QLineEdit>(main, "keywordsEdit")->setText(QStringLiteral("apple"));
        QTest::mouseClick(Child<QPushButton>(main, "searchButton"), Qt::LeftButton);
        QVERIFY(WaitForRunEnd(session->Controller()));
        QTRY_VERIFY(!main.StatusText().isEmpty());
        Check(QStringLiteral("status line"), main.StatusText());
        Check(QStringLiteral("new count"), Child<QLabel>(main, "newResultCount")->text());
        QTRY_VERIFY(!Child<QLabel>(main, "unreadSites")->text().isEmpty());

        // What the history keeps of the search, as a watch of it shows it.
        KeptResultsWindow kept(session->History(), QStringLiteral("apple"),
                               SearchRequest::Quick(QStringLiteral("apple"), Combinator::Or).HistoryKey(), &main);
        QSignalSpy loaded(&kept, &KeptResultsWindow::loaded);
        kept.show();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(kept.List()->model()->rowCount(), 1);

        inputUrls.ReadStore();
        for (QWidget *window : std::initializer_list<QWidget *>{&main, &inputUrls, &watches, &about, &kept})
            Walk(*window);
        Report();
    }

    void aNoticeSpeaksGerman()
    {
        Watch watch;
        watch.name = QStringLiteral("Obst");
        RunOutcome outcome;
        outcome.results = {{QStringLiteral("apple one"), QStringLiteral("http://a.example/1"), true, {}}};
        outcome.newResults = 1;
        const auto news = NewsOf(watch, outcome);
        QVERIFY(news);
        Check(QStringLiteral("notice"), news->summary);
        Report();
        QCOMPARE(news->summary, QStringLiteral("1 neu für Obst"));
    }

    // The help's description lines read in German; only the command lines themselves are alike.
    void theCommandLineHelpSpeaksGerman()
    {
        const auto help = [](const QByteArray &language) {
            QProcess program;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(language));
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral(QUORLIN_EXECUTABLE), {QStringLiteral("--help")});
            program.waitForFinished(30000);
            return QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'));
        };
        const QStringList english = help("en");
        const QStringList german = help("de");
        QVERIFY(english.size() > 10);
        QVERIFY(german.size() > 10);
        for (const QString &line : german) {
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("quorlin ")))
                continue;
            QVERIFY2(!english.contains(line), qPrintable(line));
            QVERIFY2(!EnglishWords.match(line).hasMatch() || line.contains(QLatin1String("--")), qPrintable(line));
        }
    }
};

int main(int argc, char *argv[])
{
    qputenv("LANGUAGE", "de");
    qputenv("LC_ALL", "C.UTF-8");
    quorlin::PrepareWebEngine();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    InstallTranslations(app);
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_translations.moc"
