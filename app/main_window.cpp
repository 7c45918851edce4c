#include "app/main_window.h"

#include "app/f1_routing.h"
#include "app/help.h"
#include "app/input_urls_dialog.h"
#include "app/login_window.h"
#include "app/mail_account_dialog.h"
#include "app/result_list_model.h"
#include "app/result_pane.h"
#include "app/search_bar.h"
#include "app/stray_window_closer.h"
#include "app/tools_menu.h"
#include "app/watches_window.h"
#include "branding/about_dialog.h"
#include "branding/branding_resources.h"
#include "branding/product_addresses.h"
#include "branding/sponsor_banner.h"
#include "engine/run_feed.h"
#include "engine/search_request.h"
#include "engine/session.h"
#include "engine/settings.h"
#include "engine/watcher.h"
#include "history/history_thread.h"
#include "sentences/run_sentences.h"
#include "ui/design_scale.h"
#include "ui/error_report.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorlin {

namespace {

// Whether the value holds every field of a saved geometry. Qt's restoreGeometry takes a value cut
// short and places the window by the zeros it reads past its end.
bool IsWholeGeometry(const QByteArray &geometry)
{
    QDataStream stream(geometry);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> magic >> major >> minor;
    if (magic != 0x1D9D0CB || major < 1 || major > 3)
        return false;
    QRect frame;
    QRect normal;
    qint32 screen = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    stream >> frame >> normal >> screen >> maximized >> fullScreen;
    if (major > 1 || minor >= 1) {
        qint32 screenWidth = 0;
        stream >> screenWidth;
    }
    if (major > 1) {
        QRect restored;
        stream >> restored;
    }
    return stream.status() == QDataStream::Ok && normal.isValid();
}

// A finished run that took longer than this asks for attention when nobody watched it.
constexpr qint64 UnwatchedRunMs = 10 * 1000;

} // namespace

MainWindow::MainWindow(Session &session, QWidget *parent)
    : QMainWindow(parent)
    , m_session(session)
    , m_controller(session.Controller())
{
    LoadBrandingResources();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorlin"));
    setFont(SansSerifFont(13));
    resize(Scaled(696), Scaled(480));

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    m_banner = new SponsorBanner(central);
    m_searchBar = new SearchBar(central);
    m_resultPane = new ResultPane(central);
    column->addWidget(m_banner);
    column->addWidget(m_searchBar);
    column->addWidget(m_resultPane, 1);
    // Tab goes from the search rows to the results, up to the banner's links, and round to the keywords.
    setTabOrder(m_searchBar->LastInTabChain(), m_resultPane->List());
    QWidget *previous = m_resultPane->List();
    for (QWidget *link : m_banner->Links()) {
        setTabOrder(previous, link);
        previous = link;
    }
    BuildMenu();
    BuildStatusBar();

    RouteF1ToHelp();
    // Esc stops the run going, as Stop does.
    auto *stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stop->setObjectName(QStringLiteral("stopShortcut"));
    connect(stop, &QShortcut::activated, this, [this] {
        if (m_controller.CurrentState() != SearchController::State::Idle)
            m_controller.Stop();
    });
    new StrayWindowCloser(this);
    ConnectRuns();
    ConnectParts();
    ShowSites();
    // Rows saved elsewhere show at once; the dialog's own are shown once it closes.
    connect(&m_session, &Session::sitesChanged, this, [this] {
        if (!m_inputUrlsDialog || !m_inputUrlsDialog->isVisible())
            ShowSites();
    });
    RestoreQuery();
    RestorePlace();
    // A trouble with the site table, said by ShowSites, comes first.
    if (const QString notice = m_session.ProfileNotice(); !notice.isEmpty() && m_statusText->text().isEmpty())
        m_statusText->setText(notice);
    m_searchBar->FocusKeywords();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    auto add = [bar](const QString &name, const QString &caption) {
        QAction *action = bar->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    QAction *inputUrls = add(QStringLiteral("inputUrlsAction"), tr("&Input URLs"));
    m_toolsMenu = new ToolsMenu(m_session, this);
    bar->addMenu(m_toolsMenu);
    QAction *help = add(QStringLiteral("helpAction"), tr("&Help"));
    QAction *about = add(QStringLiteral("aboutAction"), tr("&About"));
    // The sponsor's address is the brand's, shown as it is.
    QAction *sponsor =
        add(QStringLiteral("sponsorAction"), tr("Sponsored by: %1").arg(MenuText(m_banner->SponsorAddress())));
    QAction *alerts = add(QStringLiteral("alertsAction"), tr("Join Quorlin Software Alerts!"));

    connect(inputUrls, &QAction::triggered, this, &MainWindow::ShowInputUrlsDialog);
    connect(help, &QAction::triggered, this,
            [this] { OpenHelp(this, HelpTopic::Welcome, QCoreApplication::applicationDirPath()); });
    connect(about, &QAction::triggered, this, &MainWindow::ShowAboutDialog);
    connect(sponsor, &QAction::triggered, m_banner, &SponsorBanner::OpenSponsor);
    connect(alerts, &QAction::triggered, this, [] { OpenBrandAddress(AlertsSignupURL()); });
}

// A window of its own, owned by this one (or by the modal dialog it was asked from, so that it
// takes input): it goes before the session's profile.
void MainWindow::OpenLoginWindow(const QString &address, QWidget *owner)
{
    QWebEngineProfile *profile = m_session.BrowserProfile();
    if (!profile)
        return;
    auto *window = new LoginWindow(profile, QUrl::fromUserInput(address), owner ? owner : this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void MainWindow::BuildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setMinimumHeight(Scaled(19));
    // A label of its own: the status bar's message is cleared when the pointer crosses the menu.
    m_statusText = new QLabel(bar);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setTextFormat(Qt::PlainText);
    // A long address is cut off at the progress bar rather than widening the window.
    m_statusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_statusText, 1);

    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("searchProgress"));
    m_progress->setAccessibleName(tr("Search progress"));
    m_progress->setFixedWidth(Scaled(140));
    m_progress->setMaximumHeight(Scaled(15));
    m_progress->hide();
    bar->addPermanentWidget(m_progress);

    m_newCount = new QLabel(bar);
    m_newCount->setObjectName(QStringLiteral("newResultCount"));
    m_newCount->setTextFormat(Qt::PlainText);
    bar->addPermanentWidget(m_newCount);
    m_unreadSites = new QLabel(bar);
    m_unreadSites->setObjectName(QStringLiteral("unreadSites"));
    m_unreadSites->setTextFormat(Qt::PlainText);
    bar->addPermanentWidget(m_unreadSites);
    setStatusBar(bar);
}

// F1 opens the help page of the search rows' field or button it is pressed in, of the list, or of
// the window itself; nothing from the AND/OR box, nothing on Exit.
void MainWindow::RouteF1ToHelp()
{
    QList<std::pair<QWidget *, HelpTopic>> targets{{this, HelpTopic::Welcome},
                                                   {m_resultPane->List(), HelpTopic::Results}};
    targets << m_searchBar->HelpTargets();
    QHash<QObject *, HelpTopic> topics;
    for (const auto &[target, topic] : std::as_const(targets))
        topics.insert(target, topic);
    auto *routing = new F1Routing(
        [this, topics](const QKeyEvent &key, QObject *target) {
            if (key.key() == Qt::Key_F1)
                OpenHelp(this, topics.value(target, HelpTopic::Welcome), QCoreApplication::applicationDirPath());
        },
        this);
    for (const auto &[target, topic] : std::as_const(targets))
        routing->Route(target);
}

void MainWindow::ConnectRuns()
{
    SearchController *controller = &m_controller;
    connect(controller, &SearchController::stateChanged, this, &MainWindow::ShowState);
    connect(controller, &SearchController::progressChanged, this, &MainWindow::ShowProgress);
    // A watch's run goes on in the background: the list keeps what the user is looking at, and
    // the status line says whose run it is.
    RunFeed *userRuns = &m_session.UserRuns();
    RunFeed *watchRuns = &m_session.WatchRuns();
    ResultListModel *results = &m_resultPane->Model();
    connect(userRuns, &RunFeed::statusTextChanged, m_statusText, &QLabel::setText);
    connect(watchRuns, &RunFeed::statusTextChanged, this, [this, controller](const QString &text) {
        m_statusText->setText(text.isEmpty() ? text : RunSentences::WatchStatus(controller->Origin().watch, text));
    });
    connect(userRuns, &RunFeed::resultsCleared, this, [this, results] {
        results->Clear();
        ShowUnreadSites({});
        CountUserRun();
    });
    connect(userRuns, &RunFeed::resultAdded, this, [this, results](const ListedResult &result) {
        results->Append(result);
        CountUserRun();
    });
    // The history answered after rows were listed: they turn bold now.
    connect(userRuns, &RunFeed::newResultsMarked, this, [this, results](const QStringList &addresses) {
        results->MarkNew(addresses);
        CountUserRun();
        ShowNewCount();
    });
    connect(userRuns, &RunFeed::finished, this, [this](const RunOutcome &outcome) {
        CountUserRun();
        ShowNewCount();
        ShowUnreadSites(outcome);
    });
    connect(results, &ResultListModel::rowsTaken, this, &MainWindow::ShowNewCount);
    // A watch's failure is shown on its row in the Watches window.
    connect(userRuns, &RunFeed::errorOccurred, this, [this](const QString &message) { ReportError(this, message); });
    // Said without holding the search: it runs on, marking nothing.
    connect(controller, &SearchController::historyProblem, this, [this](const QString &message) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorlin"), message, QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("historyMessage"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    ShowState(controller->CurrentState());
}

void MainWindow::ConnectParts()
{
    connect(m_searchBar, &SearchBar::searchRequested, this, &MainWindow::StartSearch);
    connect(m_searchBar, &SearchBar::stopRequested, &m_controller, &SearchController::Stop);
    connect(m_searchBar, &SearchBar::nextRequested, &m_controller, &SearchController::Next);
    connect(m_searchBar, &SearchBar::exitRequested, this, &MainWindow::Exit);
    connect(m_resultPane, &ResultPane::watchSearchRequested, this, &MainWindow::WatchThisSearch);
    connect(m_resultPane, &ResultPane::said, m_statusText, &QLabel::setText);
    connect(m_resultPane, &ResultPane::siteHintClicked, this, &MainWindow::ShowInputUrlsDialog);
    connect(m_resultPane, &ResultPane::opened, this, [this](const QString &address) {
        if (!m_shownKey.isEmpty())
            m_session.History().MarkRead(m_shownKey, {address});
    });
    connect(m_toolsMenu, &ToolsMenu::watchesRequested, this, &MainWindow::ShowWatchesWindow);
    connect(m_toolsMenu, &ToolsMenu::mailAccountRequested, this, [this] {
        auto *dialog = findChild<MailAccountDialog *>();
        if (!dialog)
            dialog = new MailAccountDialog(m_session.Store(), this);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
    connect(m_toolsMenu, &ToolsMenu::watchSearchRequested, this, &MainWindow::WatchThisSearch);
    connect(m_toolsMenu, &ToolsMenu::loginRequested, this,
            [this](const QString &address) { OpenLoginWindow(address); });
    connect(m_toolsMenu, &ToolsMenu::said, m_statusText, &QLabel::setText);
}

void MainWindow::SetDialogs(AboutDialog *about, InputUrlsDialog *inputUrls)
{
    if (inputUrls && m_session.BrowserProfile())
        inputUrls->SetLoginOpener([this, inputUrls](const QString &address) { OpenLoginWindow(address, inputUrls); });
    m_aboutDialog = about;
    m_inputUrlsDialog = inputUrls;
    if (m_aboutDialog)
        connect(m_aboutDialog, &AboutDialog::linkClicked, m_banner, &SponsorBanner::OpenHome);
}

void MainWindow::ShowSites()
{
    const Session::SiteLoad &sites = m_session.Sites();
    // A load cut short by an unreadable value lists the sites before it with none selected.
    m_searchBar->SetDeepSites(sites.deepSites, sites.complete);
    m_resultPane->ShowSiteHint(sites.deepSites.isEmpty() && sites.error.isEmpty());
    if (!sites.error.isEmpty())
        ReportError(this, sites.error);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    LayOut();
    if (!m_centred) {
        m_centred = true;
        if (m_placeRestored)
            return;
        if (const QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

void MainWindow::LayOut()
{
    m_banner->LayOutLines();
    // One left column for both captions, as wide as the logo above it unless a caption (a larger
    // font, a translation) needs more.
    const int column =
        std::max({m_banner->LogoWidth(), m_searchBar->LabelWidthNeeded(), m_resultPane->LabelWidthNeeded()});
    m_searchBar->SetLabelColumnWidth(column);
    m_resultPane->SetLabelColumnWidth(column);
    centralWidget()->layout()->activate();
    // Wide enough for every item of the menu bar too, in whatever language; a width the user chose
    // is kept when it is enough.
    const int needed = std::max({m_banner->NeededWidth(), minimumSizeHint().width(), menuBar()->sizeHint().width()});
    resize(m_placeRestored ? std::max(needed, width()) : needed, height());
}

QString MainWindow::StatusText() const
{
    return m_statusText->text();
}

const ResultListModel &MainWindow::Results() const
{
    return m_resultPane->Model();
}

void MainWindow::ShowState(SearchController::State state)
{
    m_searchBar->ShowState(state);
    if (state != SearchController::State::Idle) {
        m_runClock.start();
        return;
    }
    m_resultPane->Model().TakeWaitingRows();
    m_progress->hide();
    // A long run that ended unwatched asks the desktop for attention.
    if (m_runClock.isValid() && m_runClock.elapsed() > UnwatchedRunMs && !isActiveWindow())
        QApplication::alert(this);
    m_runClock.invalidate();
}

void MainWindow::ShowProgress(const SearchProgress &progress)
{
    if (m_controller.CurrentState() == SearchController::State::Idle)
        return;
    m_progress->setRange(0, int(std::min<qsizetype>(progress.total, INT_MAX)));
    m_progress->setValue(int(std::min(progress.done, progress.total)));
    m_progress->setFormat(progress.phases > 0 ? QStringLiteral("%1/%2  %p%").arg(progress.phase).arg(progress.phases)
                                              : QStringLiteral("%p%"));
    m_progress->show();
}

// Called as the user's run reports, so that the controller's counts are of that run.
void MainWindow::CountUserRun()
{
    m_count = {m_controller.NewResultCount(), m_controller.ResultCount(), m_controller.MarksNewResults()};
}

void MainWindow::ShowNewCount()
{
    m_newCount->setText(m_count.listed == 0 || !m_count.marksNew ? QString()
                                                                 : RunSentences::NewOf(m_count.fresh, m_count.listed));
}

// Beside the count: a site that could not be read is not a site with nothing to find, nor is one
// whose matching links the address rule left out.
void MainWindow::ShowUnreadSites(const RunOutcome &outcome)
{
    const QList<SiteFailure> &failed = outcome.unloadedSites;
    if (failed.isEmpty() && outcome.droppedLinks.isEmpty()) {
        m_unreadSites->clear();
        m_unreadSites->setToolTip({});
        m_unreadSites->setAccessibleDescription({});
        return;
    }
    QStringList reasons;
    int dropped = 0;
    for (const DroppedLinks &links : outcome.droppedLinks) {
        dropped += links.count;
        reasons << RunSentences::LinksLeftOutAt(links.site, links.count);
    }
    for (const SiteFailure &site : failed)
        reasons << RunSentences::SiteFailed(site.site, site.why);
    QStringList said;
    if (!failed.isEmpty())
        said << RunSentences::SomeSitesUnloaded(failed.size(), outcome.sitesRead);
    if (dropped > 0)
        said << RunSentences::LinksLeftOut(dropped);
    m_unreadSites->setText(said.join(QStringLiteral("  ")));
    m_unreadSites->setToolTip(reasons.join(QLatin1Char('\n')));
    m_unreadSites->setAccessibleDescription(reasons.join(QStringLiteral("; ")));
}

// The query of a search comes back at the next start.
void MainWindow::StartSearch(bool deep)
{
    const Settings::Query query{m_searchBar->Keywords(), m_searchBar->Choice()};
    m_session.UserSettings().RememberQuery(query);
    m_lastSearchDeep = deep;
    m_resultPane->SetKeywords(query.keywords);
    const SearchRequest request = deep ? SearchRequest::Deep(query.keywords, query.choice, m_searchBar->DeepSite())
                                       : SearchRequest::Quick(query.keywords, query.choice);
    if (m_session.Start(request) == SearchController::Start::Started)
        m_shownKey = request.HistoryKey();
}

void MainWindow::RestoreQuery()
{
    const Settings::Query last = m_session.UserSettings().LastQuery();
    m_searchBar->SetQuery(last.keywords, last.choice);
}

// restoreGeometry moves a window whose screen has gone back onto one that is there.
void MainWindow::RestorePlace()
{
    const QByteArray geometry = m_session.UserSettings().WindowGeometry();
    m_placeRestored = IsWholeGeometry(geometry) && restoreGeometry(geometry);
}

void MainWindow::KeepPlace()
{
    m_session.UserSettings().SetWindowGeometry(saveGeometry());
}

void MainWindow::SetClosing()
{
    // Exit ends the program without closing the window.
    if (isVisible())
        KeepPlace();
    m_closing = true;
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    KeepPlace();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closing && m_keepRunningOnClose && m_keepRunningOnClose()) {
        hide();
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT quitRequested();
}

void MainWindow::Exit()
{
    Q_EMIT quitRequested();
}

void MainWindow::ShowWatchResults(const QString &watchName, const RunOutcome &outcome)
{
    const Watch *watch = m_session.Watches().Find(watchName);
    m_resultPane->SetKeywords(watch ? watch->keywords : watchName);
    ResultListModel &results = m_resultPane->Model();
    results.Clear();
    for (const ListedResult &result : outcome.results)
        results.Append(result);
    m_count = {outcome.newResults, outcome.results.size(), outcome.marksNew};
    m_shownKey = outcome.historyKey;
    ShowUnreadSites(outcome);
    results.TakeWaitingRows();
    ShowNewCount();
    m_statusText->setText(tr("Results of the watch \u201c%1\u201d").arg(watchName));
}

void MainWindow::Reopen()
{
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::ShowWatchesWindow()
{
    if (!m_watchesWindow)
        return;
    m_watchesWindow->show();
    m_watchesWindow->raise();
    m_watchesWindow->activateWindow();
}

void MainWindow::SetWatchesWindow(WatchesWindow *watches)
{
    m_watchesWindow = watches;
    if (m_watchesWindow)
        m_watchesWindow->SetSuggestion([this] { return SearchInFields(); });
}

// The query in the fields, as a watch: a deep search of the chosen site when the last search was one.
Watch MainWindow::SearchInFields() const
{
    Watch watch;
    watch.keywords = m_searchBar->Keywords().trimmed();
    watch.choice = m_searchBar->Choice();
    watch.deepSite = m_lastSearchDeep ? m_searchBar->DeepSite().trimmed() : QString();
    return watch;
}

void MainWindow::WatchThisSearch()
{
    if (!m_watchesWindow)
        return;
    ShowWatchesWindow();
    const Watch watch = SearchInFields();
    m_watchesWindow->AddWatch(watch.keywords, watch.choice, watch.deepSite);
}

void MainWindow::ShowAboutDialog()
{
    if (m_aboutDialog)
        m_aboutDialog->exec();
}

void MainWindow::ShowInputUrlsDialog()
{
    if (m_inputUrlsDialog)
        m_inputUrlsDialog->exec();
    // Cancelled too: what another program or a hand edit changed meanwhile shows now.
    m_session.ReloadSites();
    ShowSites();
}

} // namespace quorlin
