/*
 * Shows the watcher's watches in a table and turns button presses into calls on the watcher. The
 * table is rebuilt from the watcher whenever it reports a change or a started run, and on a timer,
 * so no row holds state of its own. Methods find their watch again through the name in the current
 * row, which makes the name the key between table and watcher. Calls that can fail answer with a
 * text, empty for success, which is shown here or in the edit dialog.
 */
#include "app/watches_window.h"

#include "app/kept_results_window.h"
#include "app/watch_dialog.h"
#include "desktop/autostart.h"
#include "engine/search_request.h"
#include "engine/session.h"
#include "engine/watch_delivery.h"
#include "engine/watcher.h"
#include "secrets/secret_store.h"
#include "sentences/run_sentences.h"
#include "ui/error_report.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace quorlin {

namespace {

// The order is the order on screen: the header labels in the constructor are listed by hand and
// must follow it. ColumnCount stays last so that it equals the number of columns.
enum Column { NameColumn, SearchColumn, EveryColumn, LastColumn, NextColumn, ResultColumn, NewColumn, ColumnCount };

// Gives a time from today as the time alone and any other with its date, both in the user's
// locale. A run at 14:05 today shows just that time; yesterday's shows the date too. A time that
// was never set gives a dash.
QString WhenText(const QDateTime &time)
{
    if (!time.isValid())
        return QStringLiteral("—");
    // Converted before the comparison, because today is meant by the user's clock: a time late in
    // the evening in UTC may already be tomorrow here.
    const QDateTime local = time.toLocalTime();
    const QLocale locale;
    if (local.date() == QDate::currentDate())
        return locale.toString(local.time(), QLocale::ShortFormat);
    return locale.toString(local, QLocale::ShortFormat);
}

} // namespace

// The session and its watcher are held by reference, so both must outlive this window. The widgets
// come first, then the connections, and the first fill last, since filling touches the list, both
// boxes and the buttons.
WatchesWindow::WatchesWindow(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_watcher(session.Watches())
    , m_secrets(new SecretStore(this))
{
    setObjectName(QStringLiteral("watchesWindow"));
    setWindowTitle(tr("Watches"));
    resize(780, 320);

    auto *heading = new QLabel(tr("&Watches"), this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("watchList"));
    m_list->setAccessibleName(tr("Watches"));
    // The label's Alt+W now moves the focus to the list. The letters marked on the buttons and
    // boxes below differ from it and from one another; a new one should too.
    heading->setBuddy(m_list);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels(
        {tr("Name"), tr("Search"), tr("Every"), tr("Last run"), tr("Next run"), tr("Result"), tr("New")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Overrides the mode just set for all columns: the result text takes the space left over.
    // Stretching the last section is turned off below, or the New column would compete for it.
    m_list->header()->setSectionResizeMode(ResultColumn, QHeaderView::Stretch);
    m_list->header()->setStretchLastSection(false);

    const auto button = [this](const QString &name, const QString &text) {
        auto *made = new QPushButton(text, this);
        made->setObjectName(name);
        // Push buttons in a dialog are auto-default, so Enter pressed in the list could click one
        // of these as well as activate the row.
        made->setAutoDefault(false);
        return made;
    };
    m_addButton = button(QStringLiteral("addWatchButton"), tr("&Add..."));
    m_changeButton = button(QStringLiteral("changeWatchButton"), tr("&Change..."));
    m_runButton = button(QStringLiteral("runWatchButton"), tr("&Run now"));
    m_removeButton = button(QStringLiteral("removeWatchButton"), tr("Re&move"));
    m_resultsButton = button(QStringLiteral("watchResultsButton"), tr("R&esults..."));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *each : {m_resultsButton, m_addButton, m_changeButton, m_runButton, m_removeButton})
        buttons->addWidget(each);
    buttons->addStretch(1);

    m_pauseBox = new QCheckBox(tr("&Pause watching"), this);
    m_pauseBox->setObjectName(QStringLiteral("pauseWatchingBox"));
    m_loginBox = new QCheckBox(tr("&Start at login, in the tray"), this);
    m_loginBox->setObjectName(QStringLiteral("startAtLoginBox"));
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(buttons);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_pauseBox);
    bottom->addWidget(m_loginBox);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto *column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addLayout(listRow, 1);
    column->addLayout(bottom);

    // Without a suggestion the editor opens on a default watch. Of a suggested one only the
    // keywords, the choice and the deep site are passed on; AddWatch makes the name itself.
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        const Watch suggested = m_suggestion ? m_suggestion() : Watch();
        AddWatch(suggested.keywords, suggested.choice, suggested.deepSite);
    });
    connect(m_changeButton, &QPushButton::clicked, this, &WatchesWindow::ChangeWatch);
    connect(m_list, &QTreeWidget::itemActivated, this, &WatchesWindow::ChangeWatch);
    connect(m_runButton, &QPushButton::clicked, this, [this] { m_watcher.RunNow(CurrentName()); });
    connect(m_removeButton, &QPushButton::clicked, this, &WatchesWindow::RemoveWatch);
    connect(m_resultsButton, &QPushButton::clicked, this, &WatchesWindow::ShowResults);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &WatchesWindow::ShowButtons);
    // Acts only when the box differs from the watcher, so a box brought into line with it does not
    // ask for the same state again.
    connect(m_pauseBox, &QCheckBox::toggled, this, [this](bool paused) {
        if (paused != m_watcher.Paused())
            Report(m_watcher.SetPaused(paused));
    });
    connect(m_loginBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on == StartsAtLogin())
            return;
        if (const auto problem = SetStartAtLogin(on, QCoreApplication::applicationFilePath()))
            Report(*problem);
        // The box is set from what is really in force, not from what was clicked: if the change
        // failed, the tick goes back. Signals are blocked so that this does not run the handler
        // again.
        const QSignalBlocker quiet(m_loginBox);
        m_loginBox->setChecked(StartsAtLogin());
    });
    connect(&m_watcher, &Watcher::watchesChanged, this, &WatchesWindow::ShowWatches);
    connect(&m_watcher, &Watcher::runStarted, this, &WatchesWindow::ShowWatches);
    // Whether a run is due depends on the clock, and time passing sends no signal from the
    // watcher. Every 30 seconds the rows are made anew, so a time that has come turns into "soon".
    m_refresh.setInterval(30'000);
    connect(&m_refresh, &QTimer::timeout, this, &WatchesWindow::ShowWatches);
    m_refresh.start();
    ShowWatches();
}

// Rebuilds every row, then restores the chosen one by name. If that watch is gone or renamed, the
// first row is chosen instead; with no watches nothing is, and the buttons go grey.
void WatchesWindow::ShowWatches()
{
    // Read before clear(), which deletes the items the name comes from.
    const QString current = CurrentName();
    m_list->clear();
    for (const Watch &watch : m_watcher.Watches()) {
        auto *item = new QTreeWidgetItem(m_list);
        const SearchQuery parsed = watch.Query();
        // A single keyword stands alone; two are joined by the shown name of the choice. The
        // three-argument arg() fills all places in one pass, so a "%2" typed in a keyword is not
        // replaced in turn.
        const QString query = parsed.keyword2.isEmpty()
                                  ? parsed.keyword1
                                  : QStringLiteral("%1 %2 %3")
                                        .arg(parsed.keyword1, RunSentences::ShownName(watch.choice), parsed.keyword2);
        item->setText(NameColumn, watch.name);
        item->setText(SearchColumn,
                      watch.IsDeep() ? tr("%1, deep: %2").arg(query, watch.deepSite) : tr("%1, quick").arg(query));
        item->setText(EveryColumn, IntervalText(watch.interval));
        item->setText(LastColumn, WhenText(watch.lastEnded));
        const bool running = m_watcher.Running() == watch.name;
        const QDateTime next = m_watcher.NextRun(watch);
        // The first case that holds wins: a running watch says so even while watching is paused,
        // and a paused one shows no time. A next run at 10:00 seen at 10:00:05 reads "soon", as
        // does one due exactly now.
        item->setText(NextColumn, running                                   ? tr("running now")
                                  : m_watcher.Paused()                      ? tr("paused")
                                  : next <= QDateTime::currentDateTimeUtc() ? tr("soon")
                                                                            : WhenText(next));
        item->setText(ResultColumn, RunSentences::WatchResult(watch));
        item->setToolTip(ResultColumn, RunSentences::WatchResult(watch));
        // Left empty for a watch that has never run, so that 0 means a run that found nothing new.
        item->setText(NewColumn, watch.lastEnd == Watch::End::Never ? QString() : QString::number(watch.lastNew));
        if (watch.name == current)
            m_list->setCurrentItem(item);
    }
    // A watch is always chosen while there is one: its buttons act at once, from the keyboard too.
    if (!m_list->currentItem() && m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    {
        // The box follows the watcher here; blocking its signals keeps this from being taken for
        // the user's click.
        const QSignalBlocker quiet(m_pauseBox);
        m_pauseBox->setChecked(m_watcher.Paused());
    }
    {
        const QSignalBlocker quiet(m_loginBox);
        m_loginBox->setChecked(StartsAtLogin());
    }
    // Needed even though a change of row calls it too: an empty list may bring no such change, and
    // the buttons must still be turned off.
    ShowButtons();
}

void WatchesWindow::ShowButtons()
{
    const bool chosen = m_list->currentItem() != nullptr;
    m_changeButton->setEnabled(chosen);
    m_runButton->setEnabled(chosen);
    m_removeButton->setEnabled(chosen);
    m_resultsButton->setEnabled(chosen);
}

// Returns a copy of the name, so it outlives the row. It is empty when no row is current, which
// the callers that look up or remove a watch check for.
QString WatchesWindow::CurrentName() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? item->text(NameColumn) : QString();
}

void WatchesWindow::AddWatch(const QString &keywords, Combinator choice, const QString &deepSite)
{
    Watch watch;
    watch.keywords = keywords;
    watch.name = keywords;
    watch.choice = choice;
    watch.deepSite = deepSite;
    // The dialog calls Add through this function while it is still open, so a refused watch can be
    // corrected without typing it again. Accepted therefore means the watcher already has the
    // watch.
    WatchDialog dialog(
        WatchDialog::Purpose::Add, watch, m_session.Sites().deepSites,
        [this](const Watch &made) { return m_watcher.Add(made); }, this);
    OfferTests(dialog);
    if (dialog.exec() == QDialog::Accepted)
        KeepSecret(dialog);
}

void WatchesWindow::ChangeWatch()
{
    const Watch *watch = m_watcher.Find(CurrentName());
    if (!watch)
        return;
    // The name the watch is kept under now, copied before the dialog can change it. Renaming
    // "apples" to "pears" must still replace "apples".
    const QString name = watch->name;
    WatchDialog dialog(
        WatchDialog::Purpose::Change, *watch, m_session.Sites().deepSites,
        [this, name](const Watch &changed) { return m_watcher.Replace(name, changed); }, this);
    OfferTests(dialog);
    if (dialog.exec() == QDialog::Accepted)
        KeepSecret(dialog);
}

// "Send a test" in the dialog: the answer of every channel is said in a box over the dialog.
void WatchesWindow::OfferTests(WatchDialog &dialog)
{
    WatchDelivery *delivery = &m_session.Delivery();
    dialog.SetTester([delivery, &dialog](const Watch &watch) {
        // The handler has to disconnect itself, but its connection exists only once connect() has
        // returned. The shared pointer lets it read the handle later and keeps that alive as long
        // as the handler.
        auto heard = std::make_shared<QMetaObject::Connection>();
        *heard = connect(
            delivery, &WatchDelivery::delivered, &dialog,
            [heard, &dialog, name = watch.name](const QString &told, const QStringList &failures) {
                // The delivery object answers for other watches too; only the answer under the
                // tested name ends the wait.
                if (told != name)
                    return;
                QObject::disconnect(*heard);
                auto *box = new QMessageBox(
                    failures.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, tr("Send a test"),
                    failures.isEmpty() ? tr("The test went out on every channel chosen.")
                                       : tr("The test did not reach:\n%1").arg(failures.join(QLatin1Char('\n'))),
                    QMessageBox::Ok, &dialog);
                box->setObjectName(QStringLiteral("watchTestAnswer"));
                // open() returns at once, so no code here is left to delete the box; it deletes
                // itself when closed.
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
            });
        // Sent after connecting, so that even an answer given during this call is heard.
        delivery->SendTest(watch);
    });
}

// A webhook's secret goes to the secret service, never to the settings; where there is none, the
// user hears so and no secret is kept.
void WatchesWindow::KeepSecret(const WatchDialog &dialog)
{
    const QByteArray secret = dialog.WebhookSecret();
    if (secret.isEmpty())
        return;
    // Stored under the name as it stands after editing, which is why this runs only once the
    // dialog was accepted. The outcome comes to the callback, and an error is shown over this
    // window.
    m_secrets->Write(WebhookSecretKey(dialog.Edited().name), secret, this, [this](const QString &error) {
        if (!error.isEmpty())
            Report(error);
    });
}

void WatchesWindow::RemoveWatch()
{
    const QString name = CurrentName();
    if (!name.isEmpty())
        Report(m_watcher.Remove(name));
}

// One window per watch: asked again, it comes to the front.
void WatchesWindow::ShowResults()
{
    const Watch *watch = m_watcher.Find(CurrentName());
    if (!watch)
        return;
    const QString key = SearchRequest::Quick(watch->keywords, watch->choice).HistoryKey();
    KeptResultsWindow *shown = nullptr;
    for (KeptResultsWindow *open : findChildren<KeptResultsWindow *>(Qt::FindDirectChildrenOnly)) {
        // Both must match: once a watch's keywords have changed, a window still open on the old
        // search is left alone and a new one opens.
        if (open->WatchName() == watch->name && open->HistoryKey() == key)
            shown = open;
    }
    if (!shown) {
        shown = new KeptResultsWindow(m_session.History(), watch->name, key, this);
        // A closed window is deleted and so drops out of the children searched above. One left
        // open belongs to this window and goes with it.
        shown->setAttribute(Qt::WA_DeleteOnClose);
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// Takes an empty text as success, so callers can pass on a result without looking at it.
void WatchesWindow::Report(const QString &problem)
{
    if (!problem.isEmpty())
        ReportError(this, problem);
}

} // namespace quorlin
