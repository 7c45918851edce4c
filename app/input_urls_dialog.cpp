#include "app/input_urls_dialog.h"

#include "common/text_rules.h"
#include "common/web_address.h"
#include "config/settings_store.h"
#include "engine/settings.h"

#include "ui/design_scale.h"
#include "ui/designed_button.h"
#include "ui/error_report.h"
#include <QAction>
#include <QApplication>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace quorlin {

namespace {

// The design, in its units: the headings at the top, fifteen rows of 24 from 26 down, the buttons
// at 408. Its sizes are the least ones: the address column takes any extra width, the space above
// the buttons any extra height, and a larger font or a longer translation widens what needs it.
constexpr int RowHeight = 24;
constexpr int AddressWidth = 321;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

// The designed 536 x 482 is the outer size; the client area is that less the standard frame.
constexpr int ClientWidth = 528;
constexpr int ClientHeight = 448;

constexpr int LeftMargin = 12;
constexpr int TopMargin = 4;
// Beyond the end of the last heading.
constexpr int RightMargin = 36;
constexpr int BottomMargin = 15;
constexpr int ColumnGap = 5;
// From the headings' top to the first row.
constexpr int HeadingRowHeight = 22;
// From the addresses' left edge.
constexpr int AddressHeadingIndent = 110;
// The forum boxes and, past them, the end of their heading.
constexpr int ForumColumnWidth = 83;
constexpr int GapAboveNote = 8;
constexpr int GapAboveButtons = 22;
constexpr int GapBetweenButtons = 13;

enum Column { LabelColumn, SearchColumn, AddressColumn, ForumColumn, FollowColumn, ColumnCount };
constexpr int HeadingRow = 0;
constexpr int NoteRow = SiteRowCount + 1;
constexpr int ButtonRow = SiteRowCount + 3;

// Shown in place of a value that does not read as text.
QString UnreadAddressNote()
{
    return InputUrlsDialog::tr("(stored value unreadable: kept unless you type here)");
}
QString UnreadFlagNote()
{
    return InputUrlsDialog::tr("Stored value unreadable: kept unless you click here");
}

// Never smaller than the designed client size, and larger when its contents need it. The wrapped
// note is as tall as it is at the least width, the most it needs: told that its height depends on
// its width, the dialog would take no least height from the layout and squeeze the rows.
class DesignedGrid final : public QGridLayout
{
public:
    using QGridLayout::QGridLayout;
    bool hasHeightForWidth() const override { return false; }
    QSize minimumSize() const override
    {
        QSize least = QGridLayout::minimumSize().expandedTo(Designed());
        if (QGridLayout::hasHeightForWidth())
            least.setHeight(std::max(least.height(), QGridLayout::minimumHeightForWidth(least.width())));
        return least;
    }
    QSize sizeHint() const override
    {
        QSize hint = QGridLayout::sizeHint().expandedTo(Designed());
        if (QGridLayout::hasHeightForWidth())
            hint.setHeight(std::max(hint.height(), QGridLayout::heightForWidth(minimumSize().width())));
        return hint;
    }

private:
    static QSize Designed() { return {Scaled(ClientWidth), Scaled(ClientHeight)}; }
};

// An address of the designed height, taller only when its font needs it: the style's own height
// has more room than designed.
class AddressEdit final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override
    {
        return {QLineEdit::sizeHint().width(), std::max(Scaled(RowHeight), minimumSizeHint().height())};
    }
};

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(TahomaFont(13));
    return label;
}

// A check box without caption; Tab reaches it as it reaches the addresses, so the table can be
// filled in without the mouse.
QCheckBox *MakeFlagBox(QWidget *parent, const QString &name, const QString &accessibleName)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

QString FollowAllSentence()
{
    return InputUrlsDialog::tr("Also follow links whose addresses end in / or .html: without it, the quick search "
                               "leaves them out");
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new DesignedButton(caption, {ButtonWidth, ButtonHeight}, parent);
    button->setObjectName(name);
    // Enter must not press a button, not even the focused one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

InputUrlsDialog::InputUrlsDialog(Settings &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("inputUrlsDialog"));
    setWindowTitle(tr("Input URLs"));
    setModal(true);
    setFont(SansSerifFont(13));

    m_searchHeading = MakeLabel(this, QStringLiteral("searchHeading"), tr("(search)"));
    m_urlHeading = MakeLabel(this, QStringLiteral("urlHeading"), tr("(input URL)"));
    m_forumHeading = MakeLabel(this, QStringLiteral("forumHeading"), tr("(Check ONLY if Type 2 Forum)"));
    m_followHeading = MakeLabel(this, QStringLiteral("followHeading"), tr("(all links)"));
    m_followHeading->setToolTip(FollowAllSentence());
    m_forumNote = MakeLabel(this, QStringLiteral("forumNote"),
                            tr("Type 2: a forum. Its links are read one level deeper too (the thread pages), so "
                               "matches inside threads are found."));
    m_forumNote->setWordWrap(true);
    BuildRows();
    m_okButton = MakeButton(this, QStringLiteral("okButton"), tr("OK"));
    m_cancelButton = MakeButton(this, QStringLiteral("cancelButton"), tr("Cancel"));
    m_loginButton = MakeButton(this, QStringLiteral("loginButton"), tr("Log in..."));
    m_loginButton->setToolTip(tr("Opens the site of the row being edited in a browser window, to sign in"));
    m_loginButton->setEnabled(false);
    BuildLayout();
    // The row being edited is the one whose address had the focus last.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        for (int n = 1; n <= SiteRowCount; ++n)
            if (now == m_urlEdits[n])
                m_loginRow = n;
    });
    connect(m_loginButton, &QPushButton::clicked, this, [this] {
        const QString address = m_urlEdits[m_loginRow]->text().trimmed();
        if (m_openLogin && !address.isEmpty())
            m_openLogin(address);
    });

    // Row by row, left to right, then OK and Cancel.
    QWidget *previous = nullptr;
    for (int n = 1; n <= SiteRowCount; ++n) {
        for (QWidget *control : {static_cast<QWidget *>(m_searchBoxes[n]), static_cast<QWidget *>(m_urlEdits[n]),
                                 static_cast<QWidget *>(m_forumBoxes[n]), static_cast<QWidget *>(m_followBoxes[n])}) {
            if (previous)
                setTabOrder(previous, control);
            previous = control;
        }
    }
    setTabOrder(previous, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_loginButton);

    connect(m_okButton, &QPushButton::clicked, this, &InputUrlsDialog::OkClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &InputUrlsDialog::CancelClicked);
}

void InputUrlsDialog::SetLoginOpener(std::function<void(const QString &address)> open)
{
    m_openLogin = std::move(open);
    m_loginButton->setEnabled(bool(m_openLogin));
}

void InputUrlsDialog::BuildRows()
{
    for (int n = 1; n <= SiteRowCount; ++n) {
        const QString number = QString::number(n);

        m_rowLabels[n] = MakeLabel(this, QStringLiteral("rowLabel") + number, tr("URL %1").arg(n));
        m_searchBoxes[n] = MakeFlagBox(this, QStringLiteral("searchBox") + number, tr("Search URL %1").arg(n));

        m_urlEdits[n] = new AddressEdit(this);
        m_urlEdits[n]->setObjectName(QStringLiteral("urlEdit") + number);
        m_urlEdits[n]->setAccessibleName(tr("URL %1").arg(n));
        m_urlEdits[n]->setFont(TahomaFont(13));
        m_urlEdits[n]->setMaxLength(std::numeric_limits<int>::max());
        m_blank[n] = true;

        m_forumBoxes[n] = MakeFlagBox(this, QStringLiteral("forumBox") + number, tr("Type 2 forum URL %1").arg(n));
        m_followBoxes[n] =
            MakeFlagBox(this, QStringLiteral("followBox") + number, tr("Follow all links URL %1").arg(n));
        m_followBoxes[n]->setAccessibleDescription(FollowAllSentence());

        // An icon rather than a colour: it shows on any theme, light or dark.
        m_marks[n] = m_urlEdits[n]->addAction(QIcon(), QLineEdit::TrailingPosition);
        m_marks[n]->setObjectName(QStringLiteral("addressMark") + number);
        m_marks[n]->setVisible(false);

        // A row filled in for the first time is one to search; the user may untick it again. Qt
        // tells of the edit before the change, so m_blank is still the text before it.
        connect(m_urlEdits[n], &QLineEdit::textEdited, this, [this, n](const QString &text) {
            if (m_blank[n] && !IsBlank(text) && m_searchBoxes[n]->checkState() == Qt::Unchecked)
                m_searchBoxes[n]->setChecked(true);
        });
        // Any change, typed or set, makes an unread value the user's to replace.
        connect(m_urlEdits[n], &QLineEdit::textChanged, this, [this, n](const QString &text) {
            m_blank[n] = IsBlank(text);
            m_urlEdits[n]->setPlaceholderText(QString());
            m_addressTips[n].clear();
            ForgetUnread(SettingName(SettingKey::SiteAddress, n));
            MarkRows();
        });
        const auto watchFlag = [this](QCheckBox *box, const QString &name) {
            connect(box, &QCheckBox::stateChanged, this, [this, box, name](int state) {
                if (state == Qt::PartiallyChecked)
                    return;
                box->setTristate(false);
                box->setToolTip(QString());
                ForgetUnread(name);
            });
        };
        watchFlag(m_searchBoxes[n], SettingName(SettingKey::SiteSearched, n));
        watchFlag(m_forumBoxes[n], SettingName(SettingKey::SiteForum, n));
        watchFlag(m_followBoxes[n], SettingName(SettingKey::SiteFollowAll, n));
    }
}

void InputUrlsDialog::MarkRows()
{
    for (int n = 1; n <= SiteRowCount; ++n) {
        const QString address = m_urlEdits[n]->text();
        const SiteAddressFault fault = CheckSiteAddress(address);
        QString why = SiteAddressFaultText(fault);
        QStyle::StandardPixmap icon = QStyle::SP_MessageBoxCritical;
        if (fault == SiteAddressFault::None) {
            for (int earlier = 1; earlier < n; ++earlier) {
                if (SameSiteAddress(m_urlEdits[earlier]->text(), address)) {
                    why = tr("Same address as URL %1").arg(earlier);
                    icon = QStyle::SP_MessageBoxWarning;
                    break;
                }
            }
        }
        QAction *mark = m_marks[n];
        if (why.isEmpty()) {
            mark->setVisible(false);
            m_urlEdits[n]->setToolTip(m_addressTips[n]);
            m_urlEdits[n]->setAccessibleDescription(QString());
            continue;
        }
        mark->setIcon(style()->standardIcon(icon, nullptr, m_urlEdits[n]));
        mark->setText(why);
        mark->setToolTip(why);
        mark->setVisible(true);
        m_urlEdits[n]->setToolTip(why);
        m_urlEdits[n]->setAccessibleDescription(why);
    }
}

int InputUrlsDialog::FirstWrongRow() const
{
    for (int n = 1; n <= SiteRowCount; ++n) {
        if (CheckSiteAddress(m_urlEdits[n]->text()) != SiteAddressFault::None)
            return n;
    }
    return 0;
}

void InputUrlsDialog::BuildLayout()
{
    auto *grid = new DesignedGrid(this);
    grid->setContentsMargins(Scaled(LeftMargin), Scaled(TopMargin), Scaled(RightMargin), Scaled(BottomMargin));
    grid->setHorizontalSpacing(Scaled(ColumnGap));
    // The rows' pitch is the addresses' height.
    grid->setVerticalSpacing(0);

    constexpr Qt::Alignment leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;
    grid->setRowMinimumHeight(HeadingRow, Scaled(HeadingRowHeight));
    grid->addWidget(m_searchHeading, HeadingRow, LabelColumn, 1, 2, leftTop);
    // The forum heading starts over the addresses: a row of their own keeps the two headings apart.
    auto *headings = new QHBoxLayout;
    headings->setSpacing(Scaled(ColumnGap));
    headings->addSpacing(Scaled(AddressHeadingIndent));
    headings->addWidget(m_urlHeading);
    headings->addStretch(1);
    headings->addWidget(m_forumHeading);
    grid->addLayout(headings, HeadingRow, AddressColumn, 1, 2, Qt::AlignTop);
    grid->addWidget(m_followHeading, HeadingRow, FollowColumn, leftTop);

    for (int n = 1; n <= SiteRowCount; ++n) {
        grid->addWidget(m_rowLabels[n], n, LabelColumn, leftCentred);
        grid->addWidget(m_searchBoxes[n], n, SearchColumn, leftCentred);
        grid->addWidget(m_urlEdits[n], n, AddressColumn);
        grid->addWidget(m_forumBoxes[n], n, ForumColumn, leftCentred);
        grid->addWidget(m_followBoxes[n], n, FollowColumn, leftCentred);
    }
    grid->setColumnMinimumWidth(AddressColumn, Scaled(AddressWidth));
    grid->setColumnStretch(AddressColumn, 1);
    grid->setColumnMinimumWidth(ForumColumn, Scaled(ForumColumnWidth));

    m_forumNote->setContentsMargins(0, Scaled(GapAboveNote), 0, 0);
    grid->addWidget(m_forumNote, NoteRow, LabelColumn, 1, ColumnCount);
    grid->addItem(new QSpacerItem(0, Scaled(GapAboveButtons), QSizePolicy::Minimum, QSizePolicy::Expanding),
                  ButtonRow - 1, LabelColumn);
    // OK and Cancel end with the addresses.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Scaled(GapBetweenButtons));
    buttons->addWidget(m_loginButton);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, ButtonRow, LabelColumn, 1, 3);
}

void InputUrlsDialog::ForgetUnread(const QString &name)
{
    m_unread.remove(name);
}

void InputUrlsDialog::showEvent(QShowEvent *event)
{
    // Centred on the screen at every showing, not only the first.
    if (const QScreen *where = screen()) {
        const QRect area = where->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
    ReadStore();
    // The first address, not the first row's search box: most showings are to type an address.
    m_urlEdits[1]->setFocus(Qt::OtherFocusReason);
}

void InputUrlsDialog::keyPressEvent(QKeyEvent *event)
{
    // Esc does not cancel; Enter presses nothing (no button is a default button).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void InputUrlsDialog::ShowAddress(int n, const StoredString &stored)
{
    m_urlEdits[n]->setText(stored.readable ? stored.text : QString());
    m_urlEdits[n]->setPlaceholderText(stored.readable ? QString() : UnreadAddressNote());
    // An unread address is shown empty but is not: typing there replaces it, and ticks nothing.
    m_blank[n] = stored.readable && IsBlank(stored.text);
    m_addressTips[n] = stored.readable ? (m_addressNote ? m_addressNote(stored.text) : QString()) : UnreadAddressNote();
    MarkRows();
}

void InputUrlsDialog::SetAddressNote(std::function<QString(const QString &address)> note)
{
    m_addressNote = std::move(note);
}

void InputUrlsDialog::ShowFlag(QCheckBox *box, const StoredString &stored)
{
    if (stored.readable) {
        box->setTristate(false);
        box->setChecked(IsFlagSet(stored.text));
    } else {
        // Half set: neither of the two values the flag can take.
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    }
    box->setToolTip(stored.readable ? QString() : UnreadFlagNote());
}

void InputUrlsDialog::ReadStore()
{
    QStringList names;
    for (const SettingKey key :
         {SettingKey::SiteAddress, SettingKey::SiteForum, SettingKey::SiteSearched, SettingKey::SiteFollowAll})
        for (int n = 1; n <= SiteRowCount; ++n)
            names << SettingName(key, n);

    StoredStrings stored;
    QString message;
    try {
        stored = m_settings.SiteValues();
    } catch (const StoreError &error) {
        // A store refused as a whole (far too large): nothing in it is shown, nothing saved over.
        message = QString::fromStdString(error.what());
        for (const QString &name : names)
            stored.insert(name, StoredString{QString(), false});
    }

    for (int n = 1; n <= SiteRowCount; ++n)
        ShowAddress(n, stored.value(SettingName(SettingKey::SiteAddress, n)));
    for (int n = 1; n <= SiteRowCount; ++n)
        ShowFlag(m_forumBoxes[n], stored.value(SettingName(SettingKey::SiteForum, n)));
    for (int n = 1; n <= SiteRowCount; ++n)
        ShowFlag(m_searchBoxes[n], stored.value(SettingName(SettingKey::SiteSearched, n)));
    for (int n = 1; n <= SiteRowCount; ++n)
        ShowFlag(m_followBoxes[n], stored.value(SettingName(SettingKey::SiteFollowAll, n)));

    // After the controls are set: setting them is no change of the user's.
    m_unread.clear();
    QStringList unread;
    for (const QString &name : names) {
        if (!stored.value(name).readable) {
            m_unread.insert(name);
            unread << name;
        }
    }
    if (message.isEmpty() && !unread.isEmpty())
        message = tr("These values in '%1' could not be read as text: %2. Their rows show them as unreadable, and "
                     "OK keeps them as they are unless you change them.")
                      .arg(m_settings.Location(), unread.join(QStringLiteral(", ")));
    // Reported once the dialog is up rather than from inside its showing.
    if (!message.isEmpty())
        QTimer::singleShot(0, this, [this, message] { ReportError(this, message); });
}

void InputUrlsDialog::WriteRows() const
{
    // A value that was not read and is not changed since is left out: the stored one stays.
    StringValues values;
    const auto add = [this, &values](const QString &name, const QString &text) {
        if (!m_unread.contains(name))
            values.append({name, text});
    };
    for (int n = 1; n <= SiteRowCount; ++n)
        add(SettingName(SettingKey::SiteAddress, n), m_urlEdits[n]->text());
    for (int n = 1; n <= SiteRowCount; ++n)
        add(SettingName(SettingKey::SiteForum, n), QString(FlagChar(m_forumBoxes[n]->isChecked())));
    for (int n = 1; n <= SiteRowCount; ++n)
        add(SettingName(SettingKey::SiteSearched, n), QString(FlagChar(m_searchBoxes[n]->isChecked())));
    for (int n = 1; n <= SiteRowCount; ++n)
        add(SettingName(SettingKey::SiteFollowAll, n), QString(FlagChar(m_followBoxes[n]->isChecked())));
    m_settings.SetSiteValues(values);
}

void InputUrlsDialog::OkClicked()
{
    // A row the searches could not read would be skipped without a word: it is put right first.
    if (const int wrong = FirstWrongRow(); wrong > 0) {
        m_urlEdits[wrong]->setFocus(Qt::OtherFocusReason);
        ReportError(this, tr("Nothing was saved. URL %1: %2")
                              .arg(wrong)
                              .arg(SiteAddressFaultText(CheckSiteAddress(m_urlEdits[wrong]->text()))));
        return;
    }
    try {
        WriteRows();
    } catch (const StoreError &error) {
        // Nothing is stored; the dialog stays open with the user's values.
        ReportError(this, QString::fromStdString(error.what()));
        return;
    }
    close();
}

void InputUrlsDialog::CancelClicked()
{
    close();
}

} // namespace quorlin
