#include "app/input_urls_dialog.h"

#include "config/settings_store.h"
#include "engine/settings.h"

#include "ui/design_scale.h"
#include "ui/error_report.h"
#include <QApplication>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <limits>

namespace quorlin {

namespace {

constexpr int RowPitch = 24;

// Shown in place of a value that does not read as text.
QString UnreadAddressNote()
{
    return QStringLiteral("(stored value unreadable: kept unless you type here)");
}
QString UnreadFlagNote()
{
    return QStringLiteral("Stored value unreadable: kept unless you click here");
}

// The designed 536 x 482 is the outer size; the client area is that less the standard frame.
constexpr int ClientWidth = 528;
constexpr int ClientHeight = 448;

// Places a control at its designed position and size.
void Place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, int left, int top)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(TahomaFont(13));
    label->adjustSize();
    label->move(Scaled(left), Scaled(top));
    return label;
}

// A check box without caption that takes the focus only when clicked.
QCheckBox *MakeFlagBox(QWidget *parent, const QString &name, const QString &accessibleName, int left, int top)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setFocusPolicy(Qt::ClickFocus);
    Place(box, left, top, 25, 17);
    return box;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &caption, int left)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter must not press a button, not even the focused one.
    button->setAutoDefault(false);
    button->setDefault(false);
    Place(button, left, 408, 75, 25);
    return button;
}

} // namespace

InputUrlsDialog::InputUrlsDialog(Settings &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("inputUrlsDialog"));
    setWindowTitle(QStringLiteral("Input URLs"));
    setModal(true);
    setFont(SansSerifFont(13));
    setFixedSize(Scaled(ClientWidth), Scaled(ClientHeight));

    m_searchHeading = MakeLabel(this, QStringLiteral("searchHeading"), QStringLiteral("(search)"), 10, 4);
    m_urlHeading = MakeLabel(this, QStringLiteral("urlHeading"), QStringLiteral("(input URL)"), 191, 4);
    m_forumHeading =
        MakeLabel(this, QStringLiteral("forumHeading"), QStringLiteral("(Check ONLY if Type 2 Forum)"), 322, 4);
    BuildRows();
    m_okButton = MakeButton(this, QStringLiteral("okButton"), QStringLiteral("OK"), 248);
    m_cancelButton = MakeButton(this, QStringLiteral("cancelButton"), QStringLiteral("Cancel"), 336);
    m_loginButton = MakeButton(this, QStringLiteral("loginButton"), QStringLiteral("Log in..."), 12);
    m_loginButton->setToolTip(QStringLiteral("Opens the site of the row being edited in a browser window, to sign in"));
    m_loginButton->setEnabled(false);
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

    // The check boxes are out of the chain: the addresses in row order, then OK, then Cancel.
    for (int n = 1; n < SiteRowCount; ++n)
        setTabOrder(m_urlEdits[n], m_urlEdits[n + 1]);
    setTabOrder(m_urlEdits[SiteRowCount], m_okButton);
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
        const int offset = RowPitch * (n - 1);
        const QString number = QString::number(n);

        m_rowLabels[n] =
            MakeLabel(this, QStringLiteral("rowLabel") + number, QStringLiteral("URL ") + number, 12, 30 + offset);
        m_searchBoxes[n] = MakeFlagBox(this, QStringLiteral("searchBox") + number,
                                       QStringLiteral("Search URL ") + number, 57, 28 + offset);

        m_urlEdits[n] = new QLineEdit(this);
        m_urlEdits[n]->setObjectName(QStringLiteral("urlEdit") + number);
        m_urlEdits[n]->setAccessibleName(QStringLiteral("URL ") + number);
        m_urlEdits[n]->setFont(TahomaFont(13));
        m_urlEdits[n]->setMaxLength(std::numeric_limits<int>::max());
        Place(m_urlEdits[n], 81, 26 + offset, 321, 24);

        m_forumBoxes[n] = MakeFlagBox(this, QStringLiteral("forumBox") + number,
                                      QStringLiteral("Type 2 forum URL ") + number, 409, 28 + offset);

        // Any change, typed or set, makes an unread value the user's to replace.
        connect(m_urlEdits[n], &QLineEdit::textChanged, this, [this, n] {
            m_urlEdits[n]->setPlaceholderText(QString());
            m_urlEdits[n]->setToolTip(QString());
            ForgetUnread(SettingName(SettingKey::SiteAddress, n));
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
    }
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
    m_urlEdits[n]->setToolTip(stored.readable ? (m_addressNote ? m_addressNote(stored.text) : QString())
                                              : UnreadAddressNote());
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
    for (const SettingKey key : {SettingKey::SiteAddress, SettingKey::SiteForum, SettingKey::SiteSearched})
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
        message = QStringLiteral("These values in '%1' could not be read as text: %2. Their rows show them as "
                                 "unreadable, and OK keeps them as they are unless you change them.")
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
    m_settings.SetSiteValues(values);
}

void InputUrlsDialog::OkClicked()
{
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
