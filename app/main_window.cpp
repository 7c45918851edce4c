#include "app/main_window.h"

#include "app/app_dir.h"
#include "common/design_scale.h"
#include "common/error_report.h"
#include "app/f1_routing.h"
#include "app/help.h"
#include "app/stray_window_closer.h"
#include "common/system_opener.h"
#include "branding/about_dialog.h"
#include "branding/brand_slots.h"
#include "branding/branding_resources.h"
#include "branding/link_label.h"
#include "branding/product_addresses.h"
#include "common/web_address.h"
#include "config/input_urls_dialog.h"
#include "search/deep_search.h"
#include "search/page_pool.h"
#include "search/pool_limits.h"
#include "search/search_browsers.h"
#include "search/query.h"
#include "search/quick_search.h"
#include "common/text_rules.h"
#include "search/webengine_browser.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEngineProfile>

#include <algorithm>

namespace {

constexpr int BannerHeight = 92;
const QColor LinkBlue(0, 0, 255);

QWidget *MakePanel(QWidget *parent, const QString &name)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    return panel;
}

void MakeWhite(QWidget *panel)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

QFont LinkFont(QFont font)
{
    font.setUnderline(true);
    return font;
}

void PaintBlue(QWidget *widget, QPalette::ColorRole role)
{
    QPalette palette = widget->palette();
    palette.setColor(role, LinkBlue);
    widget->setPalette(palette);
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption, QRect designed)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(Scaled(designed.x()), Scaled(designed.y()), Scaled(designed.width()),
                        Scaled(designed.height()));
    return button;
}

} // namespace

int TForm1::DefaultPoolPages()
{
    return PoolLimits::DefaultPoolPages;
}

TForm1::TForm1(SettingsStore store, QWidget *parent, int poolPages)
    : QMainWindow(parent)
    , m_store(std::move(store))
{
    LoadBrandingResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorlin"));
    setFont(SansSerifFont(13));
    resize(Scaled(696), Scaled(480));

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    BuildBanner(central);
    BuildSearchRows(central);
    BuildResultArea(central);
    BuildMenu();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(Scaled(19));
    m_statusText = new QLabel(StatusBar1);
    m_statusText->setObjectName(QStringLiteral("StatusText"));
    m_statusText->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(m_statusText, 1);
    setStatusBar(StatusBar1);

    m_browserProfile = CreateHiddenBrowserProfile(this);
    m_browsers = std::make_unique<SearchBrowsers>(m_browserProfile, poolPages);
    WebBrowser1 = &m_browsers->First();
    WebBrowser2 = &m_browsers->Second();
    m_quickSearch = std::make_unique<QuickSearch>(*WebBrowser1, *WebBrowser2, m_run, static_cast<SearchView &>(*this));
    m_deepSearch = std::make_unique<DeepSearch>(*WebBrowser1, m_run, static_cast<SearchView &>(*this));
    m_quickSearch->SetPrefetcher(m_browsers->Pool());
    m_deepSearch->SetPrefetcher(m_browsers->Pool());

    FormCreate();
    edtSearchText->setFocus();
}

TForm1::~TForm1()
{
    m_quickSearch.reset();
    m_deepSearch.reset();
    // The pages belong to the profile's browser context and must be gone before it.
    m_browsers.reset();
    delete m_browserProfile;
}

void TForm1::BuildBanner(QWidget *central)
{
    Panel1 = MakePanel(central, QStringLiteral("Panel1"));
    MakeWhite(Panel1);
    Panel1->setFixedHeight(Scaled(91));
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Image1 = new LinkLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/branding/logo.png")));
    Image1->setFixedSize(Image1->pixmap().size());
    Image1->setAccessibleName(QStringLiteral("Quorlin logo"));
    row->addWidget(Image1, 0, Qt::AlignTop);

    Panel5 = MakePanel(Panel1, QStringLiteral("Panel5"));
    MakeWhite(Panel5);
    row->addWidget(Panel5, 1);

    const int designedTops[] = {-1, 21, 44, 66};
    LinkLabel **labels[] = {&lblLink1, &lblLink2, &lblLink3, &lblLink4};
    for (int i = 0; i < 4; ++i) {
        auto *label = new LinkLabel(Panel5);
        label->setObjectName(QStringLiteral("lblLink%1").arg(i + 1));
        label->setFont(LinkFont(TahomaFont(15)));
        PaintBlue(label, QPalette::WindowText);
        label->setText(QStringLiteral("Link%1").arg(i + 1));
        label->adjustSize();
        label->move(Scaled(9), Scaled(designedTops[i]));
        *labels[i] = label;
    }
    static_cast<QVBoxLayout *>(central->layout())->addWidget(Panel1);
}

void TForm1::BuildSearchRows(QWidget *central)
{
    Panel2 = MakePanel(central, QStringLiteral("Panel2"));
    Panel2->setFixedHeight(Scaled(70));
    auto *row = new QHBoxLayout(Panel2);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Panel6 = MakePanel(Panel2, QStringLiteral("Panel6"));
    Panel6->setFixedWidth(Scaled(119));
    row->addWidget(Panel6);
    Label5 = new QLabel(QStringLiteral("Enter keyword(s)"), Panel6);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFont(SansSerifFont(15));
    Label5->adjustSize();
    Label5->move(0, Scaled(11));

    Panel7 = MakePanel(Panel2, QStringLiteral("Panel7"));
    row->addWidget(Panel7, 1);

    const int fieldHeight = Scaled(23);
    edtSearchText = new QLineEdit(Panel7);
    edtSearchText->setObjectName(QStringLiteral("edtSearchText"));
    edtSearchText->setAccessibleName(QStringLiteral("Enter keyword(s)"));
    edtSearchText->setGeometry(0, Scaled(9), Scaled(203), fieldHeight);
    Label5->setBuddy(edtSearchText);

    cmbAndOr = new QComboBox(Panel7);
    cmbAndOr->setObjectName(QStringLiteral("cmbAndOr"));
    cmbAndOr->setAccessibleName(QStringLiteral("Match any or all keywords"));
    cmbAndOr->addItems({QStringLiteral("OR"), QStringLiteral("AND")});
    cmbAndOr->setCurrentIndex(0);
    cmbAndOr->setFocusPolicy(Qt::ClickFocus);
    cmbAndOr->setGeometry(Scaled(206), Scaled(9), Scaled(59), fieldHeight);

    btnSearch = MakeButton(Panel7, QStringLiteral("btnSearch"), QStringLiteral("Search"), {274, 9, 76, 21});
    btnNext = MakeButton(Panel7, QStringLiteral("btnNext"), QStringLiteral("Next"), {354, 9, 66, 21});
    btnStop = MakeButton(Panel7, QStringLiteral("btnStop"), QStringLiteral("Stop"), {422, 9, 75, 21});
    Button1 = MakeButton(Panel7, QStringLiteral("Button1"), QStringLiteral("Exit"), {499, 9, 75, 21});
    btnNext->setEnabled(false);
    btnStop->setEnabled(false);
    Button1->setFocusPolicy(Qt::ClickFocus);

    cmbDeep = new QComboBox(Panel7);
    cmbDeep->setObjectName(QStringLiteral("cmbDeep"));
    cmbDeep->setAccessibleName(QStringLiteral("Deep search site"));
    cmbDeep->setGeometry(0, Scaled(42), Scaled(266), fieldHeight);
    btnDeepSearch = MakeButton(Panel7, QStringLiteral("btnDeepSearch"), QStringLiteral("Deep search"),
                               {273, 41, 91, 22});

    setTabOrder(edtSearchText, btnSearch);
    setTabOrder(btnSearch, btnNext);
    setTabOrder(btnNext, btnStop);
    setTabOrder(btnStop, cmbDeep);
    setTabOrder(cmbDeep, btnDeepSearch);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(btnStop, &QPushButton::clicked, this, &TForm1::btnStopClick);
    connect(btnNext, &QPushButton::clicked, this, &TForm1::btnNextClick);
    connect(btnSearch, &QPushButton::clicked, this, &TForm1::btnSearchClick);
    connect(btnDeepSearch, &QPushButton::clicked, this, &TForm1::btnDeepSearchClick);

    static_cast<QVBoxLayout *>(central->layout())->addWidget(Panel2);
}

void TForm1::BuildResultArea(QWidget *central)
{
    auto *lower = new QWidget(central);
    auto *row = new QHBoxLayout(lower);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Panel3 = MakePanel(lower, QStringLiteral("Panel3"));
    Panel3->setFixedWidth(Scaled(100));
    row->addWidget(Panel3);
    Label6 = new QLabel(QStringLiteral("Results"), Panel3);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setFont(SansSerifFont(15));
    Label6->adjustSize();
    Label6->move(0, Scaled(20));

    Panel4 = MakePanel(lower, QStringLiteral("Panel4"));
    row->addWidget(Panel4, 1);
    auto *fill = new QVBoxLayout(Panel4);
    fill->setContentsMargins(0, 0, 0, 0);

    lstResults = new QTreeWidget(Panel4);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setAccessibleName(QStringLiteral("Results"));
    Label6->setBuddy(lstResults);
    lstResults->setColumnCount(1);
    lstResults->setHeaderLabels({QString()});
    lstResults->setRootIsDecorated(false);
    lstResults->setUniformRowHeights(true);
    lstResults->setFrameShape(QFrame::NoFrame);
    lstResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstResults->setFont(LinkFont(TahomaFont(15)));
    lstResults->viewport()->setCursor(Qt::PointingHandCursor);
    lstResults->header()->setStretchLastSection(false);
    lstResults->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    lstResults->header()->setSectionsClickable(false);
    QPalette palette = lstResults->palette();
    palette.setColor(QPalette::Text, LinkBlue);
    // The selection stays shown when the list loses the focus.
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    lstResults->setPalette(palette);
    lstResults->installEventFilter(this);
    connect(lstResults, &QTreeWidget::itemClicked, this, &TForm1::lstResultsClick);
    connect(lstResults, &QTreeWidget::itemActivated, this, &TForm1::lstResultsClick);
    fill->addWidget(lstResults);

    static_cast<QVBoxLayout *>(central->layout())->addWidget(lower, 1);
}

void TForm1::BuildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto add = [bar](const QString &name, const QString &caption) {
        QAction *action = bar->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    InputURLs1 = add(QStringLiteral("InputURLs1"), QStringLiteral("&Input URLs"));
    Help1 = add(QStringLiteral("Help1"), QStringLiteral("&Help"));
    About1 = add(QStringLiteral("About1"), QStringLiteral("&About"));
    Sponsoredby1 = add(QStringLiteral("Sponsoredby1"), QStringLiteral("&Sponsored by"));
    JoinQuorlinSoftwareAlerts1 = add(QStringLiteral("JoinQuorlinSoftwareAlerts1"),
                                     QStringLiteral("Join Quorlin Software Alerts!"));
    connect(InputURLs1, &QAction::triggered, this, &TForm1::InputURLs1Click);
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
    connect(Help1, &QAction::triggered, this, &TForm1::Help1Click);
}

void TForm1::SetDialogs(TForm2 *about, TForm3 *inputUrls)
{
    m_form2 = about;
    m_form3 = inputUrls;
    if (m_form2)
        connect(m_form2, &TForm2::linkClicked, this, &TForm1::Image1Click);
}

void TForm1::FormCreate()
{
    RouteF1();
    new StrayWindowCloser(this);
    m_appDir = AppDirOfThisProgram();
    Panel1->setFixedHeight(BannerHeight);
    LoadBrandSlots();
    ConnectSponsorLinks();
    LoadSites();
}

void TForm1::LoadBrandSlots()
{
    // By position: the fourth menu-bar item. "&&" keeps an ampersand in the sponsor's name visible.
    const QList<QAction *> items = menuBar()->actions();
    if (items.size() > 3)
        items[3]->setText(QStringLiteral("Sponsored by: ")
                          + ReadBrandSlot(BrandSlot::Link5).replace(QLatin1Char('&'), QStringLiteral("&&")));

    const BrandSlot captions[] = {BrandSlot::Item1, BrandSlot::Item2, BrandSlot::Item3, BrandSlot::Item4};
    LinkLabel *labels[] = {lblLink1, lblLink2, lblLink3, lblLink4};
    for (int i = 0; i < 4; ++i) {
        labels[i]->setText(ReadBrandSlot(captions[i]));
        labels[i]->adjustSize();
    }

    LinkURL1 = ReadBrandSlot(BrandSlot::Link1);
    LinkURL2 = ReadBrandSlot(BrandSlot::Link2);
    LinkURL3 = ReadBrandSlot(BrandSlot::Link3);
    LinkURL4 = ReadBrandSlot(BrandSlot::Link4);
    SponsorURL = ReadBrandSlot(BrandSlot::Link5);
    HomeURL = ReadBrandSlot(BrandSlot::Link6);
}

void TForm1::ConnectSponsorLinks()
{
    connect(lblLink1, &LinkLabel::clicked, this, &TForm1::lblLink1Click);
    connect(lblLink2, &LinkLabel::clicked, this, &TForm1::lblLink2Click);
    connect(lblLink3, &LinkLabel::clicked, this, &TForm1::lblLink3Click);
    connect(lblLink4, &LinkLabel::clicked, this, &TForm1::lblLink4Click);
    connect(Image1, &LinkLabel::clicked, this, &TForm1::Image1Click);
    connect(Sponsoredby1, &QAction::triggered, this, &TForm1::Sponsoredby1Click);
    connect(JoinQuorlinSoftwareAlerts1, &QAction::triggered, this, &TForm1::JoinQuorlinSoftwareAlerts1Click);
}

// A blank or non-web slot value opens nothing rather than handing the opener a file or a program.
void TForm1::OpenBrandLink(const QString &address)
{
    const QUrl target = WebLinkTarget(address);
    if (!target.isEmpty())
        OpenWithSystem(target);
}

void TForm1::lblLink1Click()
{
    OpenBrandLink(LinkURL1);
}

void TForm1::lblLink2Click()
{
    OpenBrandLink(LinkURL2);
}

void TForm1::lblLink3Click()
{
    OpenBrandLink(LinkURL3);
}

void TForm1::lblLink4Click()
{
    OpenBrandLink(LinkURL4);
}

void TForm1::Sponsoredby1Click()
{
    OpenBrandLink(SponsorURL);
}

void TForm1::Image1Click()
{
    OpenBrandLink(HomeURL);
}

void TForm1::JoinQuorlinSoftwareAlerts1Click()
{
    OpenBrandLink(AlertsSignupURL());
}

// F1 opens help in these eight and nowhere else: not in cmbAndOr, not on Exit.
void TForm1::RouteF1()
{
    auto *routing = new F1Routing([this](const QKeyEvent &key) { edtSearchTextKeyDown(key); }, this);
    for (QObject *target : std::initializer_list<QObject *>{edtSearchText, btnSearch, this, btnDeepSearch, btnStop,
                                                            btnNext, cmbDeep, lstResults})
        routing->Route(target);
}

void TForm1::edtSearchTextKeyDown(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_F1)
        OpenHelpFile();
}

void TForm1::Help1Click()
{
    OpenHelpFile();
}

// Looked up in the executable's real directory: AppDir is lower-cased.
void TForm1::OpenHelpFile()
{
    ::OpenHelpFile(QCoreApplication::applicationDirPath());
}

void TForm1::LoadSites()
{
    m_store.RemoveInterruptedSaves();
    try {
        QList<SiteRow> deepSites;
        const auto fillDeepSites = [&](int selected) {
            cmbDeep->clear();
            for (const SiteRow &site : std::as_const(deepSites))
                cmbDeep->addItem(site.address, site.forum);
            cmbDeep->setCurrentIndex(selected);
        };
        try {
            LoadSiteTable(m_store, m_siteTable, deepSites);
        } catch (const StoreError &) {
            // The sites read before the failing value are listed, none selected.
            fillDeepSites(-1);
            throw;
        }
        fillDeepSites(deepSites.isEmpty() ? -1 : 0);
    } catch (const StoreTooLarge &error) {
        // Refused whole, before any value: the window starts with an empty table.
        m_siteTable = SiteTable();
        ReportError(this, QString::fromStdString(error.what()));
    } catch (const StoreError &error) {
        ReportError(this, QString::fromStdString(error.what()));
    }
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
    if (!m_centred) {
        m_centred = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

void TForm1::FormShow()
{
    centralWidget()->layout()->activate();
    FormResize();

    const int q = Panel5->height() / 4;
    const int h = lblLink1->height();
    lblLink1->move(lblLink1->x(), q - h - 5);
    lblLink2->move(lblLink2->x(), 2 * q - h - 5);
    lblLink3->move(lblLink3->x(), 3 * q - h - 5);
    lblLink4->move(lblLink4->x(), 4 * q - h - 5);

    const int w = std::max({lblLink1->width(), lblLink2->width(), lblLink3->width(), lblLink4->width()});
    resize(Image1->width() + lblLink1->x() + w + 55, height());

    Panel3->setFixedWidth(Image1->width());
    Panel6->setFixedWidth(Image1->width());
    Label5->move(Panel3->width() - Label5->width() - 2, Label5->y());
    Label6->move(Panel3->width() - Label6->width() - 2, Label6->y());
}

void TForm1::FormResize()
{
    const int columnWidth = std::max(0, lstResults->width() - 2);
    QHeaderView *header = lstResults->header();
    header->setMinimumSectionSize(0);
    header->setMaximumSectionSize(std::max(columnWidth, 1));
    header->resizeSection(0, columnWidth);
    header->setMinimumSectionSize(columnWidth);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Runs after the layouts have given the list its new size.
    if (watched == lstResults && event->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(watched, event);
}

QString TForm1::StatusText() const
{
    return m_statusText->text();
}

void TForm1::SetStatusText(const QString &text)
{
    m_statusText->setText(text);
}

void TForm1::StopBrowsers()
{
    WebBrowser1->Stop();
    WebBrowser2->Stop();
    if (PagePool *pool = m_browsers->Pool())
        pool->AbandonAll(); // every load ahead ends with them
}

void TForm1::closeEvent(QCloseEvent *event)
{
    StopBrowsers();
    m_run.RequestShutdown();
    event->accept();
}

void TForm1::Button1Click()
{
    StopBrowsers();
    StopBrowsers();
    m_run.RequestShutdown();
    QApplication::quit();
}

void TForm1::About1Click()
{
    if (m_form2)
        m_form2->exec();
}

void TForm1::InputURLs1Click()
{
    if (m_form3)
        m_form3->exec();
    LoadSites();
}

void TForm1::btnStopClick()
{
    btnStop->setEnabled(false);
    btnNext->setEnabled(false);
    StopBrowsers();
    btnSearch->setEnabled(true);
    btnDeepSearch->setEnabled(true);
    m_run.SetStopRequested(true);
    SetStatusText(QString());
}

void TForm1::btnNextClick()
{
    WebBrowser1->Stop();
    m_run.SetNextRequested(true);
}

void TForm1::AppendResult(const ResultEntry &entry)
{
    auto *item = new QTreeWidgetItem(lstResults, {entry.caption});
    item->setData(0, Qt::UserRole, entry.address);
    item->setToolTip(0, entry.address);
}

void TForm1::SetIdleButtons()
{
    btnSearch->setEnabled(true);
    btnDeepSearch->setEnabled(true);
    btnStop->setEnabled(false);
    btnNext->setEnabled(false);
}

void TForm1::SetSearchingButtons()
{
    btnSearch->setEnabled(false);
    btnDeepSearch->setEnabled(false);
    btnStop->setEnabled(true);
    btnNext->setEnabled(true);
}

void TForm1::btnSearchClick()
{
    SetSearchingButtons();
    m_run.SetStopRequested(false);
    m_run.SetNextRequested(false);
    SearchQuery query = SplitKeywords(edtSearchText->text());
    if (!HasKeyword(query)) {
        SetIdleButtons();
        return;
    }
    m_combinator = ChooseCombinator(cmbAndOr->currentText(), query, m_combinator);
    query.combinator = m_combinator;

    m_quickSearch->Clear();
    lstResults->clear();
    try {
        if (m_quickSearch->Run(query, m_siteTable) == QuickSearch::Outcome::Stopped)
            return;
    } catch (const std::exception &error) {
        // The run ends here; its rows stay and the buttons wait for Stop.
        ReportError(this, QString::fromUtf8(error.what()));
        return;
    }
    SetStatusText(QStringLiteral("Done."));
    SetIdleButtons();
}

void TForm1::btnDeepSearchClick()
{
    btnSearch->setEnabled(false);
    btnDeepSearch->setEnabled(false);
    m_run.SetStopRequested(false);
    m_run.SetNextRequested(false);
    btnStop->setEnabled(true);

    const auto endEarly = [this] {
        btnSearch->setEnabled(true);
        btnDeepSearch->setEnabled(true);
        btnStop->setEnabled(false);
    };
    const QString site = Trimmed(cmbDeep->currentText());
    SearchQuery query = SplitKeywords(Trimmed(LowerCased(edtSearchText->text())));
    if (!HasKeyword(query))
        return endEarly();
    m_combinator = ChooseCombinator(cmbAndOr->currentText(), query, m_combinator);
    query.combinator = m_combinator;
    if (site.isEmpty())
        return endEarly();

    m_deepSearch->Clear();
    lstResults->clear();
    const bool forum = cmbDeep->currentData().toBool();
    SetStatusText(QStringLiteral("Searching ") + site);
    try {
        if (m_deepSearch->Run(query, site, forum) == DeepSearch::Outcome::Stopped)
            return;
    } catch (const std::exception &error) {
        ReportError(this, QString::fromUtf8(error.what()));
        return;
    }
    btnSearch->setEnabled(true);
    btnDeepSearch->setEnabled(true);
    btnStop->setEnabled(false);
    SetStatusText(QStringLiteral("Done."));
}

// Addresses in the list come from arbitrary pages: only web addresses go to the desktop opener.
void TForm1::lstResultsClick()
{
    const QList<QTreeWidgetItem *> selected = lstResults->selectedItems();
    if (selected.isEmpty())
        return;
    const QString address = selected.first()->data(0, Qt::UserRole).toString();
    const QUrl target = WebLinkTarget(address);
    if (target.isEmpty())
        SetStatusText(QStringLiteral("Not opened: ") + address);
    else
        OpenWithSystem(target);
}
