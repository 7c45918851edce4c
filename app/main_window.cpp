#include "app/main_window.h"

#include "app/f1_routing.h"
#include "app/help.h"
#include "app/input_urls_dialog.h"
#include "app/login_window.h"
#include "app/result_list_model.h"
#include "app/stray_window_closer.h"
#include "app/watches_window.h"
#include "branding/about_dialog.h"
#include "branding/branding_resources.h"
#include "branding/product_addresses.h"
#include "branding/sponsor_banner.h"
#include "common/web_address.h"
#include "config/settings_keys.h"
#include "config/site_table.h"
#include "engine/result_export.h"
#include "engine/run_feed.h"
#include "engine/session.h"
#include "engine/settings.h"
#include "sentences/run_sentences.h"
#include "ui/design_scale.h"
#include "ui/error_report.h"
#include "ui/system_opener.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorlin {

namespace {

const QColor LinkBlue(0, 0, 255);

// A finished run that took longer than this asks for attention when nobody watched it.
constexpr qint64 UnwatchedRunMs = 10 * 1000;

// The host column's width at the design's scale, while the list is wide enough: room for a forum's
// name such as "forum.veggies.example" in bold.
constexpr int HostColumnWidth = 185;

// A host is where a result leads, not a link to click: plain text in the window's colour. A long
// name loses its start rather than its end, where the site's own domain is.
class HostDelegate final : public QStyledItemDelegate
{
public:
    HostDelegate(const QColor &text, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_text(text)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setUnderline(false);
        option->palette.setColor(QPalette::Text, m_text);
        option->textElideMode = Qt::ElideLeft;
    }

private:
    QColor m_text;
};

QWidget *MakePanel(QWidget *parent, const QString &name)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    return panel;
}

QLabel *MakeCaption(QWidget *parent, const QString &name, const QString &text, int designedTop)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(SansSerifFont(15));
    label->adjustSize();
    label->move(0, Scaled(designedTop));
    return label;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption, QRect designed)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(Scaled(designed.x()), Scaled(designed.y()), Scaled(designed.width()),
                        Scaled(designed.height()));
    return button;
}

// A screen reader takes a drop-down box's name from a label beside it, not from the box, which
// Qt names by its current item: a hidden sibling label names it without showing.
void NameForScreenReaders(QComboBox *box, const QString &name)
{
    box->setAccessibleName(name);
    auto *label = new QLabel(name, box->parentWidget());
    label->setObjectName(box->objectName() + QStringLiteral("Label"));
    label->setBuddy(box);
    label->hide();
}

QHBoxLayout *BareRow(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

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
    column->addWidget(m_banner);
    column->addWidget(BuildSearchRows(central));
    column->addWidget(BuildResultArea(central), 1);
    // Tab goes from the results up to the banner's links, and round to the keywords.
    QWidget *previous = m_resultList;
    for (QWidget *link : m_banner->Links()) {
        setTabOrder(previous, link);
        previous = link;
    }
    BuildMenu();
    BuildStatusBar();

    RouteF1ToHelp();
    new StrayWindowCloser(this);
    ConnectController();
    ShowSites();
    // Rows saved elsewhere show at once; the dialog's own are shown once it closes.
    connect(&m_session, &Session::sitesChanged, this, [this] {
        if (!m_inputUrlsDialog || !m_inputUrlsDialog->isVisible())
            ShowSites();
    });
    RestoreQuery();
    // A trouble with the site table, said by ShowSites, comes first.
    if (const QString notice = m_session.ProfileNotice(); !notice.isEmpty() && m_statusText->text().isEmpty())
        m_statusText->setText(notice);
    m_keywordsEdit->setFocus();
}

MainWindow::~MainWindow() = default;

QWidget *MainWindow::BuildSearchRows(QWidget *parent)
{
    QWidget *rows = MakePanel(parent, QStringLiteral("searchRows"));
    rows->setFixedHeight(Scaled(70));
    QHBoxLayout *row = BareRow(rows);

    m_keywordsColumn = MakePanel(rows, QStringLiteral("keywordsLabelColumn"));
    m_keywordsColumn->setFixedWidth(Scaled(119));
    row->addWidget(m_keywordsColumn);
    m_keywordsLabel =
        MakeCaption(m_keywordsColumn, QStringLiteral("keywordsLabel"), QStringLiteral("Enter keyword(s)"), 11);

    QWidget *controls = MakePanel(rows, QStringLiteral("searchControls"));
    row->addWidget(controls, 1);

    const int fieldHeight = Scaled(23);
    m_keywordsEdit = new QLineEdit(controls);
    m_keywordsEdit->setObjectName(QStringLiteral("keywordsEdit"));
    m_keywordsEdit->setAccessibleName(QStringLiteral("Enter keyword(s)"));
    m_keywordsEdit->setGeometry(0, Scaled(9), Scaled(203), fieldHeight);
    m_keywordsLabel->setBuddy(m_keywordsEdit);

    m_combinatorBox = new QComboBox(controls);
    m_combinatorBox->setObjectName(QStringLiteral("combinatorBox"));
    NameForScreenReaders(m_combinatorBox, QStringLiteral("Match any or all keywords"));
    for (const auto choice : {Combinator::Or, Combinator::And})
        m_combinatorBox->addItem(CombinatorName(choice), QVariant::fromValue(choice));
    m_combinatorBox->setCurrentIndex(0);
    m_combinatorBox->setGeometry(Scaled(206), Scaled(9), Scaled(59), fieldHeight);

    m_searchButton = MakeButton(controls, QStringLiteral("searchButton"), QStringLiteral("Search"), {274, 9, 76, 21});
    m_nextButton = MakeButton(controls, QStringLiteral("nextButton"), QStringLiteral("Next"), {354, 9, 66, 21});
    m_stopButton = MakeButton(controls, QStringLiteral("stopButton"), QStringLiteral("Stop"), {422, 9, 75, 21});
    m_exitButton = MakeButton(controls, QStringLiteral("exitButton"), QStringLiteral("Exit"), {499, 9, 75, 21});

    m_deepSiteBox = new QComboBox(controls);
    m_deepSiteBox->setObjectName(QStringLiteral("deepSiteBox"));
    NameForScreenReaders(m_deepSiteBox, QStringLiteral("Deep search site"));
    m_deepSiteBox->setGeometry(0, Scaled(42), Scaled(266), fieldHeight);
    m_deepSearchButton =
        MakeButton(controls, QStringLiteral("deepSearchButton"), QStringLiteral("Deep search"), {273, 41, 91, 22});

    setTabOrder(m_keywordsEdit, m_combinatorBox);
    setTabOrder(m_combinatorBox, m_searchButton);
    setTabOrder(m_searchButton, m_nextButton);
    setTabOrder(m_nextButton, m_stopButton);
    setTabOrder(m_stopButton, m_exitButton);
    setTabOrder(m_exitButton, m_deepSiteBox);
    setTabOrder(m_deepSiteBox, m_deepSearchButton);
    return rows;
}

QWidget *MainWindow::BuildResultArea(QWidget *parent)
{
    auto *lower = new QWidget(parent);
    QHBoxLayout *row = BareRow(lower);

    m_resultsColumn = MakePanel(lower, QStringLiteral("resultsLabelColumn"));
    m_resultsColumn->setFixedWidth(Scaled(100));
    row->addWidget(m_resultsColumn);
    m_resultsLabel = MakeCaption(m_resultsColumn, QStringLiteral("resultsLabel"), QStringLiteral("Results"), 20);

    QWidget *area = MakePanel(lower, QStringLiteral("resultArea"));
    row->addWidget(area, 1);
    auto *fill = new QVBoxLayout(area);
    fill->setContentsMargins(0, 0, 0, 0);

    m_results = new ResultListModel(this);
    m_resultList = new QTreeView(area);
    m_resultList->setObjectName(QStringLiteral("resultList"));
    m_resultList->setAccessibleName(QStringLiteral("Results"));
    m_resultsLabel->setBuddy(m_resultList);
    m_resultList->setModel(m_results);
    m_resultList->setRootIsDecorated(false);
    m_resultList->setItemsExpandable(false);
    m_resultList->setUniformRowHeights(true);
    m_resultList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_resultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_resultList->setFrameShape(QFrame::NoFrame);
    m_resultList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font = TahomaFont(15);
    // The column titles are not links: set, not inherited from the list.
    font.setUnderline(false);
    m_resultList->header()->setFont(font);
    font.setUnderline(true);
    m_resultList->setFont(font);
    font.setBold(true);
    m_results->SetNewRowFont(font);
    m_resultList->viewport()->setCursor(Qt::PointingHandCursor);
    m_resultList->setItemDelegateForColumn(ResultListModel::HostColumn,
                                           new HostDelegate(palette().color(QPalette::WindowText), m_resultList));
    // The rows stay in the order the search found them: no sorting by a click on a header.
    m_resultList->header()->setStretchLastSection(false);
    m_resultList->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_resultList->header()->setSectionsClickable(false);
    m_resultList->header()->setSectionsMovable(false);
    m_resultList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = m_resultList->palette();
    palette.setColor(QPalette::Text, LinkBlue);
    // The selection stays shown when the list loses the focus.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    m_resultList->setPalette(palette);
    m_resultList->installEventFilter(this);
    // A plain click opens, as a link would; Ctrl and Shift clicks only select.
    connect(m_resultList, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (!(QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            OpenResult(index);
    });
    connect(m_resultList, &QTreeView::activated, this, &MainWindow::OpenResult);
    BuildResultActions();
    fill->addWidget(m_resultList);
    return lower;
}

void MainWindow::BuildResultActions()
{
    const auto add = [this](const QString &name, const QString &caption, QKeySequence keys, QWidget *owner) {
        auto *action = new QAction(caption, owner);
        action->setObjectName(name);
        action->setShortcut(keys);
        action->setShortcutContext(owner == this ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
        owner->addAction(action);
        return action;
    };
    m_openAction = add(QStringLiteral("openAction"), QStringLiteral("&Open"), {}, m_resultList);
    m_copyAddressAction =
        add(QStringLiteral("copyAddressAction"), QStringLiteral("Copy &link address"), {}, m_resultList);
    QAction *copySelected =
        add(QStringLiteral("copySelectedAction"), QStringLiteral("&Copy"), QKeySequence::Copy, m_resultList);
    m_copyAllAction = add(QStringLiteral("copyAllAction"), QStringLiteral("Copy &all results"), {}, m_resultList);
    m_saveAction = add(QStringLiteral("saveAction"), QStringLiteral("&Save results..."), QKeySequence::Save, this);
    m_watchSearchAction =
        add(QStringLiteral("watchSearchAction"), QStringLiteral("&Watch this search..."), {}, m_resultList);

    connect(m_openAction, &QAction::triggered, this, [this] { OpenResult(m_resultList->currentIndex()); });
    connect(m_copyAddressAction, &QAction::triggered, this, [this] {
        const QModelIndex current = m_resultList->currentIndex();
        if (current.isValid())
            QGuiApplication::clipboard()->setText(current.data(ResultListModel::AddressRole).toString());
    });
    connect(copySelected, &QAction::triggered, this,
            [this] { CopyResults(m_resultList->selectionModel()->selectedIndexes()); });
    connect(m_copyAllAction, &QAction::triggered, this, [this] {
        m_results->TakeWaitingRows();
        QGuiApplication::clipboard()->setText(ResultsAsText(m_results->Rows()));
    });
    connect(m_saveAction, &QAction::triggered, this, &MainWindow::SaveResults);
    connect(m_watchSearchAction, &QAction::triggered, this, &MainWindow::WatchThisSearch);

    m_resultList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_resultList, &QWidget::customContextMenuRequested, this, &MainWindow::ShowResultMenu);
}

void MainWindow::BuildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    auto add = [bar](const QString &name, const QString &caption) {
        QAction *action = bar->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    m_inputUrlsAction = add(QStringLiteral("inputUrlsAction"), QStringLiteral("&Input URLs"));
    BuildToolsMenu(bar);
    m_helpAction = add(QStringLiteral("helpAction"), QStringLiteral("&Help"));
    m_aboutAction = add(QStringLiteral("aboutAction"), QStringLiteral("&About"));
    // "&&" keeps an ampersand in the sponsor's address visible.
    m_sponsorAction = add(QStringLiteral("sponsorAction"),
                          QStringLiteral("Sponsored by: ")
                              + QString(m_banner->SponsorAddress()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    m_alertsAction = add(QStringLiteral("alertsAction"), QStringLiteral("Join Quorlin Software Alerts!"));

    connect(m_inputUrlsAction, &QAction::triggered, this, &MainWindow::ShowInputUrlsDialog);
    connect(m_helpAction, &QAction::triggered, this, [] { OpenHelpFile(QCoreApplication::applicationDirPath()); });
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::ShowAboutDialog);
    connect(m_sponsorAction, &QAction::triggered, m_banner, &SponsorBanner::OpenSponsor);
    connect(m_alertsAction, &QAction::triggered, this, [] { OpenBrandAddress(AlertsSignupURL()); });
}

// One menu for what came after the window's first design, so that the bar still fits it: the
// watches, and signing in to a site of the table in a window on the hidden pages' profile.
void MainWindow::BuildToolsMenu(QMenuBar *bar)
{
    m_toolsMenu = bar->addMenu(QStringLiteral("&Tools"));
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    connect(m_toolsMenu, &QMenu::aboutToShow, this, &MainWindow::FillToolsMenu);
    FillToolsMenu();
}

void MainWindow::FillToolsMenu()
{
    m_toolsMenu->clear();
    QAction *watches = m_toolsMenu->addAction(QStringLiteral("&Watches..."));
    watches->setObjectName(QStringLiteral("watchesAction"));
    connect(watches, &QAction::triggered, this, &MainWindow::ShowWatchesWindow);
    QAction *watchSearch = m_toolsMenu->addAction(QStringLiteral("Watch this &search..."));
    watchSearch->setObjectName(QStringLiteral("toolsWatchSearchAction"));
    connect(watchSearch, &QAction::triggered, this, &MainWindow::WatchThisSearch);
    m_toolsMenu->addSeparator();

    const bool browser = m_session.BrowserProfile() != nullptr;
    for (const SiteRow &row : m_session.Sites().deepSites) {
        const QString address = row.address.trimmed();
        QAction *login = m_toolsMenu->addAction(QStringLiteral("Log in to ") + QString(address).replace('&', "&&"));
        login->setObjectName(QStringLiteral("loginAction"));
        login->setData(address);
        login->setEnabled(browser);
        connect(login, &QAction::triggered, this, [this, address] { OpenLoginWindow(address); });
    }
    if (m_session.Sites().deepSites.isEmpty())
        m_toolsMenu->addAction(QStringLiteral("(no sites: add them with Input URLs)"))->setEnabled(false);
    m_toolsMenu->addSeparator();
    QAction *forget = m_toolsMenu->addAction(QStringLiteral("&Forget logins and cached pages"));
    forget->setObjectName(QStringLiteral("forgetLoginsAction"));
    connect(forget, &QAction::triggered, this, [this] {
        m_statusText->setText(QStringLiteral("Forgetting logins and cached pages..."));
        m_session.ForgetLogins([this] {
            m_statusText->setText(QStringLiteral("Logins and cached pages are forgotten: searches see the sites as "
                                                 "a stranger."));
        });
    });
    QAction *blockAds = m_toolsMenu->addAction(QStringLiteral("&Block ads and trackers in searched pages"));
    blockAds->setObjectName(QStringLiteral("blockAdsAction"));
    blockAds->setCheckable(true);
    blockAds->setChecked(m_session.UserSettings().IsOn(Settings::Switch::BlockAds));
    connect(blockAds, &QAction::toggled, this, [this](bool on) {
        try {
            m_session.UserSettings().SetOn(Settings::Switch::BlockAds, on);
            m_statusText->setText(m_session.AdListsNotice());
        } catch (const StoreError &error) {
            ReportError(this, QString::fromUtf8(error.what()));
        }
    });
    if (const QString notice = m_session.AdListsNotice(); !notice.isEmpty()) {
        // Said where the switch is: with the lists missing, it blocks nothing.
        QAction *missing = m_toolsMenu->addAction(QStringLiteral("    (the ad and tracker lists are missing)"));
        missing->setObjectName(QStringLiteral("adListsMissing"));
        missing->setToolTip(notice);
        missing->setStatusTip(notice);
        missing->setEnabled(false);
    }
    QAction *readDocuments =
        m_toolsMenu->addAction(QStringLiteral("&Read pages without the browser where it gives the same results"));
    readDocuments->setObjectName(QStringLiteral("readDocumentsAction"));
    readDocuments->setCheckable(true);
    readDocuments->setChecked(m_session.UserSettings().IsOn(Settings::Switch::ReadDocuments));
    connect(readDocuments, &QAction::toggled, this, [this](bool on) {
        try {
            m_session.UserSettings().SetOn(Settings::Switch::ReadDocuments, on);
        } catch (const StoreError &error) {
            ReportError(this, QString::fromUtf8(error.what()));
        }
    });
    QAction *keep = m_toolsMenu->addAction(QStringLiteral("&Keep logins between runs"));
    keep->setObjectName(QStringLiteral("keepLoginsAction"));
    keep->setCheckable(true);
    keep->setChecked(m_session.UserSettings().IsOn(Settings::Switch::KeepLogins));
    connect(keep, &QAction::toggled, this, [this](bool on) {
        try {
            m_session.UserSettings().SetOn(Settings::Switch::KeepLogins, on);
            m_statusText->setText(
                on == m_session.KeepsLogins() ? QString() : QStringLiteral("Takes effect when Quorlin starts again."));
        } catch (const StoreError &error) {
            ReportError(this, QString::fromUtf8(error.what()));
        }
    });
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
    bar->setFixedHeight(Scaled(19));
    // A label of its own: the status bar's message is cleared when the pointer crosses the menu.
    m_statusText = new QLabel(bar);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setTextFormat(Qt::PlainText);
    // A long address is cut off at the progress bar rather than widening the window.
    m_statusText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_statusText, 1);

    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("searchProgress"));
    m_progress->setAccessibleName(QStringLiteral("Search progress"));
    m_progress->setFixedWidth(Scaled(140));
    m_progress->setMaximumHeight(Scaled(15));
    m_progress->hide();
    bar->addPermanentWidget(m_progress);

    m_newCount = new QLabel(bar);
    m_newCount->setObjectName(QStringLiteral("newResultCount"));
    m_newCount->setTextFormat(Qt::PlainText);
    bar->addPermanentWidget(m_newCount);
    setStatusBar(bar);
}

// F1 opens help in these eight and nowhere else: not in the AND/OR box, not on Exit.
void MainWindow::RouteF1ToHelp()
{
    auto *routing = new F1Routing(
        [](const QKeyEvent &key) {
            if (key.key() == Qt::Key_F1)
                OpenHelpFile(QCoreApplication::applicationDirPath());
        },
        this);
    for (QObject *target : std::initializer_list<QObject *>{m_keywordsEdit, m_searchButton, this, m_deepSearchButton,
                                                            m_stopButton, m_nextButton, m_deepSiteBox, m_resultList})
        routing->Route(target);
}

void MainWindow::ConnectController()
{
    SearchController *controller = &m_controller;
    connect(controller, &SearchController::stateChanged, this, &MainWindow::ShowState);
    connect(controller, &SearchController::progressChanged, this, &MainWindow::ShowProgress);
    // A watch's run goes on in the background: the list keeps what the user is looking at, and
    // the status line says whose run it is.
    RunFeed *userRuns = &m_session.UserRuns();
    RunFeed *watchRuns = &m_session.WatchRuns();
    connect(userRuns, &RunFeed::statusTextChanged, m_statusText, &QLabel::setText);
    connect(watchRuns, &RunFeed::statusTextChanged, this, [this, controller](const QString &text) {
        m_statusText->setText(text.isEmpty() ? text : RunSentences::WatchStatus(controller->Origin().watch, text));
    });
    connect(userRuns, &RunFeed::resultsCleared, this, [this] {
        m_results->Clear();
        CountUserRun();
    });
    connect(userRuns, &RunFeed::resultAdded, this, [this](const ListedResult &result) {
        m_results->Append(result);
        CountUserRun();
    });
    // The history answered after rows were listed: they turn bold now.
    connect(userRuns, &RunFeed::newResultsMarked, this, [this](const QStringList &addresses) {
        m_results->MarkNew(addresses);
        CountUserRun();
        ShowNewCount();
    });
    connect(userRuns, &RunFeed::finished, this, [this] {
        CountUserRun();
        ShowNewCount();
    });
    connect(m_results, &ResultListModel::rowsTaken, this, &MainWindow::ShowNewCount);
    // A watch's failure is shown on its row in the Watches window.
    connect(userRuns, &RunFeed::errorOccurred, this, [this](const QString &message) { ReportError(this, message); });
    // Said without holding the search: it runs on, marking nothing.
    connect(controller, &SearchController::historyProblem, this, [this](const QString &message) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorlin"), message, QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("historyMessage"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });

    connect(m_searchButton, &QPushButton::clicked, this, [this] { StartSearch(false); });
    connect(m_deepSearchButton, &QPushButton::clicked, this, [this] { StartSearch(true); });
    // Enter in the keywords starts a quick search, as a click on Search would.
    connect(m_keywordsEdit, &QLineEdit::returnPressed, this, [this] {
        if (m_searchButton->isEnabled())
            m_searchButton->click();
    });
    connect(m_stopButton, &QPushButton::clicked, controller, &SearchController::Stop);
    connect(m_nextButton, &QPushButton::clicked, controller, &SearchController::Next);
    connect(m_exitButton, &QPushButton::clicked, this, &MainWindow::Exit);
    ShowState(controller->CurrentState());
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
    m_deepSiteBox->clear();
    for (const SiteRow &site : sites.deepSites)
        m_deepSiteBox->addItem(site.address, site.forum);
    // A load cut short by an unreadable value lists the sites before it with none selected.
    m_deepSiteBox->setCurrentIndex(sites.complete && !sites.deepSites.isEmpty() ? 0 : -1);
    if (!sites.error.isEmpty())
        ReportError(this, sites.error);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    LayOut();
    if (!m_centred) {
        m_centred = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

void MainWindow::LayOut()
{
    centralWidget()->layout()->activate();
    FitResultColumns();
    m_banner->LayOutLines();
    resize(m_banner->NeededWidth(), height());

    const int logoWidth = m_banner->LogoWidth();
    m_resultsColumn->setFixedWidth(logoWidth);
    m_keywordsColumn->setFixedWidth(logoWidth);
    // Both captions end 2 pixels from the right edge of the left column.
    m_keywordsLabel->move(logoWidth - m_keywordsLabel->width() - 2, m_keywordsLabel->y());
    m_resultsLabel->move(logoWidth - m_resultsLabel->width() - 2, m_resultsLabel->y());
}

void MainWindow::FitResultColumns()
{
    const int room = std::max(0, m_resultList->width() - 2);
    // The caption keeps at least two thirds of a narrow list.
    const int host = std::min(Scaled(HostColumnWidth), room / 3);
    QHeaderView *header = m_resultList->header();
    header->setMinimumSectionSize(0);
    header->resizeSection(ResultListModel::CaptionColumn, room - host);
    header->resizeSection(ResultListModel::HostColumn, host);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Runs after the layouts have given the list its new size.
    if (watched == m_resultList && event->type() == QEvent::Resize)
        FitResultColumns();
    return QMainWindow::eventFilter(watched, event);
}

QString MainWindow::StatusText() const
{
    return m_statusText->text();
}

void MainWindow::ShowState(SearchController::State state)
{
    const bool idle = state == SearchController::State::Idle;
    m_searchButton->setEnabled(idle);
    m_deepSearchButton->setEnabled(idle);
    m_stopButton->setEnabled(!idle);
    m_nextButton->setEnabled(state == SearchController::State::QuickSearching);
    if (!idle) {
        m_runClock.start();
        return;
    }
    m_results->TakeWaitingRows();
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

// Addresses in the list come from arbitrary pages: only web addresses go to the desktop opener.
void MainWindow::OpenResult(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // A double-click is also one or two clicks: the row opens once.
    if (m_lastOpening.isValid() && m_lastOpenedRow == index.row()
        && m_lastOpening.elapsed() < QApplication::doubleClickInterval())
        return;
    m_lastOpenedRow = index.row();
    m_lastOpening.start();
    const QString address = index.data(ResultListModel::AddressRole).toString();
    const QUrl target = WebLinkTarget(address);
    if (target.isEmpty())
        m_statusText->setText(QStringLiteral("Not opened: ") + address);
    else
        OpenWithSystem(target);
}

void MainWindow::ShowResultMenu(const QPoint &at)
{
    const QModelIndex index = m_resultList->indexAt(at);
    if (index.isValid() && !m_resultList->selectionModel()->isSelected(index))
        m_resultList->setCurrentIndex(index);
    const bool onRow = index.isValid();
    m_openAction->setEnabled(onRow);
    m_copyAddressAction->setEnabled(onRow);
    m_copyAllAction->setEnabled(m_results->rowCount() > 0);
    QMenu menu(this);
    menu.addAction(m_openAction);
    menu.addAction(m_copyAddressAction);
    menu.addSeparator();
    menu.addAction(m_copyAllAction);
    menu.addAction(m_saveAction);
    menu.addSeparator();
    menu.addAction(m_watchSearchAction);
    menu.exec(m_resultList->viewport()->mapToGlobal(at));
}

// A row counts as chosen when any of its cells is: a screen reader, or a program, may choose a
// single cell where a click chooses the whole row.
void MainWindow::CopyResults(const QModelIndexList &cells)
{
    QList<int> numbers;
    for (const QModelIndex &index : cells)
        numbers << index.row();
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QList<ListedResult> chosen;
    for (int row : std::as_const(numbers))
        chosen << m_results->Row(row);
    if (!chosen.isEmpty())
        QGuiApplication::clipboard()->setText(ResultsAsText(chosen));
}

void MainWindow::SaveResults()
{
    m_results->TakeWaitingRows();
    if (m_results->Rows().isEmpty()) {
        m_statusText->setText(QStringLiteral("No results to save."));
        return;
    }
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save results"), QStringLiteral("results.csv"),
                                     QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveResultsCsv(path, m_results->Rows(), &error))
        ReportError(this, error);
}

// The query of a search comes back at the next start.
void MainWindow::StartSearch(bool deep)
{
    const Settings::Query query{m_keywordsEdit->text(), m_combinatorBox->currentData().value<quorlin::Combinator>()};
    m_session.UserSettings().RememberQuery(query);
    m_lastSearchDeep = deep;
    m_session.Start(deep ? SearchRequest::Deep(query.keywords, query.choice, m_deepSiteBox->currentText())
                         : SearchRequest::Quick(query.keywords, query.choice));
}

void MainWindow::RestoreQuery()
{
    const Settings::Query last = m_session.UserSettings().LastQuery();
    m_keywordsEdit->setText(last.keywords);
    m_combinatorBox->setCurrentIndex(std::max(0, m_combinatorBox->findData(QVariant::fromValue(last.choice))));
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
    m_results->Clear();
    for (const ListedResult &result : outcome.results)
        m_results->Append(result);
    m_count = {outcome.newResults, outcome.results.size(), outcome.marksNew};
    m_results->TakeWaitingRows();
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
    watch.keywords = m_keywordsEdit->text().trimmed();
    watch.choice = m_combinatorBox->currentData().value<quorlin::Combinator>();
    watch.deepSite = m_lastSearchDeep ? m_deepSiteBox->currentText().trimmed() : QString();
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
