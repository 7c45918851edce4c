#include "app/result_pane.h"

#include "app/result_list_model.h"
#include "common/web_address.h"
#include "engine/result_export.h"
#include "ui/design_scale.h"
#include "ui/error_report.h"
#include "ui/system_opener.h"
#include "ui/user_folders.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorlin {

namespace {

// The host column's width at the design's scale, while the list is wide enough: room for a forum's
// name such as "forum.veggies.example" in bold.
constexpr int HostColumnWidth = 185;

// Colours from the palette as it is when a row is painted, so that they follow a change of theme.
// A caption is a link, in the theme's link colour; a host is where a result leads, not a link to
// click: plain text, and a long one loses its start rather than its end, where the site's own
// domain is. The selection stays shown when the list loses the focus.
class ResultDelegate final : public QStyledItemDelegate
{
public:
    enum class Column { Caption, Host };

    ResultDelegate(Column column, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_column(column)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        QPalette &colours = option->palette;
        for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
            colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
        if (m_column == Column::Caption) {
            for (auto group : {QPalette::Active, QPalette::Inactive})
                colours.setColor(group, QPalette::Text, colours.color(group, QPalette::Link));
            return;
        }
        option->font.setUnderline(false);
        option->textElideMode = Qt::ElideLeft;
    }

private:
    Column m_column;
};

} // namespace

ResultPane::ResultPane(QWidget *parent)
    : CaptionedPart({QStringLiteral("resultPane"), QStringLiteral("resultsLabelColumn"), QStringLiteral("resultsLabel"),
                     QStringLiteral("resultArea")},
                    tr("Results"), 20, parent)
{
    QWidget *area = Area();
    auto *fill = new QVBoxLayout(area);
    fill->setContentsMargins(0, 0, 0, 0);

    m_results = new ResultListModel(this);
    m_list = new QTreeView(area);
    m_list->setObjectName(QStringLiteral("resultList"));
    m_list->setAccessibleName(tr("Results"));
    Caption()->setBuddy(m_list);
    m_list->setModel(m_results);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font = TahomaFont(15);
    // The column titles are not links: set, not inherited from the list.
    font.setUnderline(false);
    m_list->header()->setFont(font);
    font.setUnderline(true);
    m_list->setFont(font);
    font.setBold(true);
    m_results->SetNewRowFont(font);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    m_list->setItemDelegateForColumn(ResultListModel::CaptionColumn,
                                     new ResultDelegate(ResultDelegate::Column::Caption, m_list));
    m_list->setItemDelegateForColumn(ResultListModel::HostColumn,
                                     new ResultDelegate(ResultDelegate::Column::Host, m_list));
    // The rows stay in the order the search found them: no sorting by a click on a header.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->header()->setSectionsClickable(false);
    m_list->header()->setSectionsMovable(false);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->installEventFilter(this);
    // A plain click opens, as a link would; Ctrl and Shift clicks only select.
    connect(m_list, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (!(QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            Open(index);
    });
    connect(m_list, &QTreeView::activated, this, &ResultPane::Open);
    BuildActions();
    m_siteHint = new QPushButton(tr("No sites to search yet: add them in Input URLs..."), area);
    m_siteHint->setObjectName(QStringLiteral("siteHint"));
    m_siteHint->setAutoDefault(false);
    m_siteHint->hide();
    connect(m_siteHint, &QPushButton::clicked, this, &ResultPane::siteHintClicked);
    fill->addWidget(m_siteHint);
    fill->addWidget(m_list);
}

void ResultPane::BuildActions()
{
    const auto add = [this](const QString &name, const QString &caption, QKeySequence keys,
                            Qt::ShortcutContext context) {
        auto *action = new QAction(caption, m_list);
        action->setObjectName(name);
        action->setShortcut(keys);
        action->setShortcutContext(context);
        m_list->addAction(action);
        return action;
    };
    const auto inList = Qt::WidgetWithChildrenShortcut;
    m_openAction = add(QStringLiteral("openAction"), tr("&Open"), {}, inList);
    m_copyAddressAction = add(QStringLiteral("copyAddressAction"), tr("Copy &link address"), {}, inList);
    QAction *copySelected = add(QStringLiteral("copySelectedAction"), tr("&Copy"), QKeySequence::Copy, inList);
    m_copyAllAction = add(QStringLiteral("copyAllAction"), tr("Copy &all results"), {}, inList);
    // Saving works from anywhere in the window.
    m_saveAction = add(QStringLiteral("saveAction"), tr("&Save results..."), QKeySequence::Save, Qt::WindowShortcut);
    m_watchSearchAction = add(QStringLiteral("watchSearchAction"), tr("&Watch this search..."), {}, inList);

    connect(m_openAction, &QAction::triggered, this, [this] { Open(m_list->currentIndex()); });
    connect(m_copyAddressAction, &QAction::triggered, this, [this] {
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid())
            QGuiApplication::clipboard()->setText(current.data(ResultListModel::AddressRole).toString());
    });
    connect(copySelected, &QAction::triggered, this, [this] { Copy(m_list->selectionModel()->selectedIndexes()); });
    connect(m_copyAllAction, &QAction::triggered, this, [this] {
        m_results->TakeWaitingRows();
        QGuiApplication::clipboard()->setText(ResultsAsText(m_results->Rows()));
    });
    connect(m_saveAction, &QAction::triggered, this, &ResultPane::Save);
    connect(m_watchSearchAction, &QAction::triggered, this, &ResultPane::watchSearchRequested);

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &ResultPane::ShowMenu);
}

void ResultPane::ShowSiteHint(bool shown)
{
    m_siteHint->setVisible(shown);
}

void ResultPane::FitColumns()
{
    const int room = std::max(0, m_list->width() - 2);
    // The caption keeps at least two thirds of a narrow list.
    const int host = std::min(Scaled(HostColumnWidth), room / 3);
    QHeaderView *header = m_list->header();
    header->setMinimumSectionSize(0);
    header->resizeSection(ResultListModel::CaptionColumn, room - host);
    header->resizeSection(ResultListModel::HostColumn, host);
}

bool ResultPane::eventFilter(QObject *watched, QEvent *event)
{
    // Runs after the layouts have given the list its new size.
    if (watched == m_list && event->type() == QEvent::Resize)
        FitColumns();
    return QWidget::eventFilter(watched, event);
}

// Addresses in the list come from arbitrary pages: only web addresses go to the desktop opener.
void ResultPane::Open(const QModelIndex &index)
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
        Q_EMIT said(tr("Not opened: %1").arg(address));
    else {
        OpenWithSystem(target);
        Q_EMIT opened(address);
    }
}

void ResultPane::ShowMenu(const QPoint &at)
{
    const QModelIndex index = m_list->indexAt(at);
    if (index.isValid() && !m_list->selectionModel()->isSelected(index))
        m_list->setCurrentIndex(index);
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
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

// A row counts as chosen when any of its cells is: a screen reader, or a program, may choose a
// single cell where a click chooses the whole row.
void ResultPane::Copy(const QModelIndexList &cells)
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

void ResultPane::Save()
{
    m_results->TakeWaitingRows();
    if (m_results->Rows().isEmpty()) {
        Q_EMIT said(tr("No results to save."));
        return;
    }
    const QString offered = QDir(DocumentsFolder()).filePath(SuggestedResultFileName(m_keywords, QDate::currentDate()));
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Save results"), offered, tr("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveResultsCsv(path, m_results->Rows(), &error))
        ReportError(this, error);
}

} // namespace quorlin
