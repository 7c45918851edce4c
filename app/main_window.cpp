#include "app/main_window.h"

#include "app/f1_routing.h"
#include "app/help.h"
#include "app/sponsor_banner.h"
#include "app/stray_window_closer.h"
#include "branding/about_dialog.h"
#include "branding/branding_resources.h"
#include "branding/product_addresses.h"
#include "common/design_scale.h"
#include "common/error_report.h"
#include "common/system_opener.h"
#include "common/web_address.h"
#include "config/input_urls_dialog.h"
#include "config/site_table.h"
#include "search/pool_limits.h"
#include "search/search_browsers.h"
#include "search/webengine_browser.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEngineProfile>

namespace {

const QColor LinkBlue(0, 0, 255);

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

QHBoxLayout *BareRow(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

} // namespace

int MainWindow::DefaultPoolPages()
{
    return PoolLimits::DefaultPoolPages();
}

MainWindow::MainWindow(SettingsStore store, QWidget *parent, int poolPages)
    : QMainWindow(parent)
    , m_store(std::move(store))
{
    LoadBrandingResources();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorlin"));
    setFont(SansSerifFont(13));
    resize(Scaled(696), Scaled(480));

    m_browserProfile = CreateHiddenBrowserProfile(this);
    m_browsers = std::make_unique<SearchBrowsers>(m_browserProfile, poolPages);
    m_controller = std::make_unique<SearchController>(m_browsers->First(), m_browsers->Second(), m_browsers->Pool());

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    m_banner = new SponsorBanner(central);
    column->addWidget(m_banner);
    column->addWidget(BuildSearchRows(central));
    column->addWidget(BuildResultArea(central), 1);
    BuildMenu();
    BuildStatusBar();

    RouteF1ToHelp();
    new StrayWindowCloser(this);
    ConnectController();
    LoadSites();
    m_keywordsEdit->setFocus();
}

MainWindow::~MainWindow()
{
    m_controller.reset();
    // The pages belong to the profile's browser context and must be gone before it.
    m_browsers.reset();
    delete m_browserProfile;
}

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
    m_combinatorBox->setAccessibleName(QStringLiteral("Match any or all keywords"));
    m_combinatorBox->addItems({QStringLiteral("OR"), QStringLiteral("AND")});
    m_combinatorBox->setCurrentIndex(0);
    m_combinatorBox->setFocusPolicy(Qt::ClickFocus);
    m_combinatorBox->setGeometry(Scaled(206), Scaled(9), Scaled(59), fieldHeight);

    m_searchButton = MakeButton(controls, QStringLiteral("searchButton"), QStringLiteral("Search"), {274, 9, 76, 21});
    m_nextButton = MakeButton(controls, QStringLiteral("nextButton"), QStringLiteral("Next"), {354, 9, 66, 21});
    m_stopButton = MakeButton(controls, QStringLiteral("stopButton"), QStringLiteral("Stop"), {422, 9, 75, 21});
    m_exitButton = MakeButton(controls, QStringLiteral("exitButton"), QStringLiteral("Exit"), {499, 9, 75, 21});
    m_exitButton->setFocusPolicy(Qt::ClickFocus);

    m_deepSiteBox = new QComboBox(controls);
    m_deepSiteBox->setObjectName(QStringLiteral("deepSiteBox"));
    m_deepSiteBox->setAccessibleName(QStringLiteral("Deep search site"));
    m_deepSiteBox->setGeometry(0, Scaled(42), Scaled(266), fieldHeight);
    m_deepSearchButton =
        MakeButton(controls, QStringLiteral("deepSearchButton"), QStringLiteral("Deep search"), {273, 41, 91, 22});

    setTabOrder(m_keywordsEdit, m_searchButton);
    setTabOrder(m_searchButton, m_nextButton);
    setTabOrder(m_nextButton, m_stopButton);
    setTabOrder(m_stopButton, m_deepSiteBox);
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

    m_resultList = new QTreeWidget(area);
    m_resultList->setObjectName(QStringLiteral("resultList"));
    m_resultList->setAccessibleName(QStringLiteral("Results"));
    m_resultsLabel->setBuddy(m_resultList);
    m_resultList->setColumnCount(1);
    m_resultList->setHeaderLabels({QString()});
    m_resultList->setRootIsDecorated(false);
    m_resultList->setUniformRowHeights(true);
    m_resultList->setFrameShape(QFrame::NoFrame);
    m_resultList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font = TahomaFont(15);
    font.setUnderline(true);
    m_resultList->setFont(font);
    m_resultList->viewport()->setCursor(Qt::PointingHandCursor);
    m_resultList->header()->setStretchLastSection(false);
    m_resultList->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_resultList->header()->setSectionsClickable(false);
    QPalette palette = m_resultList->palette();
    palette.setColor(QPalette::Text, LinkBlue);
    // The selection stays shown when the list loses the focus.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    m_resultList->setPalette(palette);
    m_resultList->installEventFilter(this);
    connect(m_resultList, &QTreeWidget::itemClicked, this, &MainWindow::OpenResult);
    connect(m_resultList, &QTreeWidget::itemActivated, this, &MainWindow::OpenResult);
    fill->addWidget(m_resultList);
    return lower;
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

void MainWindow::BuildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setFixedHeight(Scaled(19));
    // A label of its own: the status bar's message is cleared when the pointer crosses the menu.
    m_statusText = new QLabel(bar);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setTextFormat(Qt::PlainText);
    bar->addWidget(m_statusText, 1);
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
    SearchController *controller = m_controller.get();
    connect(controller, &SearchController::stateChanged, this, &MainWindow::ShowState);
    connect(controller, &SearchController::statusTextChanged, m_statusText, &QLabel::setText);
    connect(controller, &SearchController::resultsCleared, m_resultList, &QTreeWidget::clear);
    connect(controller, &SearchController::resultAdded, this, &MainWindow::AddResult);
    connect(controller, &SearchController::errorOccurred, this,
            [this](const QString &message) { ReportError(this, message); });

    connect(m_searchButton, &QPushButton::clicked, this,
            [this] { m_controller->StartQuickSearch(m_keywordsEdit->text(), m_combinatorBox->currentText()); });
    connect(m_deepSearchButton, &QPushButton::clicked, this, [this] {
        m_controller->StartDeepSearch(m_keywordsEdit->text(), m_combinatorBox->currentText(),
                                      m_deepSiteBox->currentText(), m_deepSiteBox->currentData().toBool());
    });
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
    m_aboutDialog = about;
    m_inputUrlsDialog = inputUrls;
    if (m_aboutDialog)
        connect(m_aboutDialog, &AboutDialog::linkClicked, m_banner, &SponsorBanner::OpenHome);
}

void MainWindow::LoadSites()
{
    m_store.RemoveInterruptedSaves();
    SiteTable sites = m_controller->Sites();
    QList<SiteRow> deepSites;
    QString error;
    bool complete = false;
    try {
        LoadSiteTable(m_store, sites, deepSites);
        complete = true;
    } catch (const StoreTooLarge &tooLarge) {
        // Refused whole, before any value: the window goes on with an empty table.
        sites = SiteTable();
        error = QString::fromUtf8(tooLarge.what());
    } catch (const StoreError &storeError) {
        error = QString::fromUtf8(storeError.what());
    }
    m_controller->SetSites(sites);
    m_deepSiteBox->clear();
    for (const SiteRow &site : std::as_const(deepSites))
        m_deepSiteBox->addItem(site.address, site.forum);
    // A load cut short by an unreadable value lists the sites before it with none selected.
    m_deepSiteBox->setCurrentIndex(complete && !deepSites.isEmpty() ? 0 : -1);
    if (!error.isEmpty())
        ReportError(this, error);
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
    FitResultColumn();
    m_banner->LayOutLines();
    resize(m_banner->NeededWidth(), height());

    const int logoWidth = m_banner->LogoWidth();
    m_resultsColumn->setFixedWidth(logoWidth);
    m_keywordsColumn->setFixedWidth(logoWidth);
    // Both captions end 2 pixels from the right edge of the left column.
    m_keywordsLabel->move(logoWidth - m_keywordsLabel->width() - 2, m_keywordsLabel->y());
    m_resultsLabel->move(logoWidth - m_resultsLabel->width() - 2, m_resultsLabel->y());
}

void MainWindow::FitResultColumn()
{
    const int columnWidth = std::max(0, m_resultList->width() - 2);
    QHeaderView *header = m_resultList->header();
    header->setMinimumSectionSize(0);
    header->setMaximumSectionSize(std::max(columnWidth, 1));
    header->resizeSection(0, columnWidth);
    header->setMinimumSectionSize(columnWidth);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Runs after the layouts have given the list its new size.
    if (watched == m_resultList && event->type() == QEvent::Resize)
        FitResultColumn();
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
}

void MainWindow::AddResult(const ResultEntry &entry)
{
    auto *item = new QTreeWidgetItem(m_resultList, {entry.caption});
    item->setData(0, Qt::UserRole, entry.address);
    item->setToolTip(0, entry.address);
}

// Addresses in the list come from arbitrary pages: only web addresses go to the desktop opener.
void MainWindow::OpenResult()
{
    const QList<QTreeWidgetItem *> selected = m_resultList->selectedItems();
    if (selected.isEmpty())
        return;
    const QString address = selected.first()->data(0, Qt::UserRole).toString();
    const QUrl target = WebLinkTarget(address);
    if (target.isEmpty())
        m_statusText->setText(QStringLiteral("Not opened: ") + address);
    else
        OpenWithSystem(target);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_controller->Shutdown();
    event->accept();
}

void MainWindow::Exit()
{
    m_controller->Shutdown();
    QApplication::quit();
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
    LoadSites();
}
