#include "config/input_urls_dialog.h"

#include "app/design_scale.h"
#include "app/error_report.h"
#include "config/settings_store.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <limits>

namespace {

constexpr int RowPitch = 24;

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

TForm3::TForm3(const SettingsStore &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Input URLs"));
    setModal(true);
    setFont(SansSerifFont(13));
    setFixedSize(Scaled(ClientWidth), Scaled(ClientHeight));

    Label16 = MakeLabel(this, QStringLiteral("Label16"), QStringLiteral("(search)"), 10, 4);
    Label17 = MakeLabel(this, QStringLiteral("Label17"), QStringLiteral("(input URL)"), 191, 4);
    Label18 = MakeLabel(this, QStringLiteral("Label18"), QStringLiteral("(Check ONLY if Type 2 Forum)"), 322, 4);
    BuildRows();
    Button1 = MakeButton(this, QStringLiteral("Button1"), QStringLiteral("OK"), 248);
    Button2 = MakeButton(this, QStringLiteral("Button2"), QStringLiteral("Cancel"), 336);

    // The check boxes are out of the chain: the addresses in row order, then OK, then Cancel.
    for (int n = 1; n < SiteRowCount; ++n)
        setTabOrder(Edit[n], Edit[n + 1]);
    setTabOrder(Edit[SiteRowCount], Button1);
    setTabOrder(Button1, Button2);

    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
}

void TForm3::BuildRows()
{
    for (int n = 1; n <= SiteRowCount; ++n) {
        const int offset = RowPitch * (n - 1);
        const QString number = QString::number(n);

        Label[n] = MakeLabel(this, QStringLiteral("Label") + number, QStringLiteral("URL ") + number, 12, 30 + offset);
        chkMenu[n] = MakeFlagBox(this, QStringLiteral("chkMenu") + number, QStringLiteral("Search URL ") + number, 57,
                                 28 + offset);

        Edit[n] = new QLineEdit(this);
        Edit[n]->setObjectName(QStringLiteral("Edit") + number);
        Edit[n]->setAccessibleName(QStringLiteral("URL ") + number);
        Edit[n]->setFont(TahomaFont(13));
        Edit[n]->setMaxLength(std::numeric_limits<int>::max());
        Place(Edit[n], 81, 26 + offset, 321, 24);

        CheckBox[n] = MakeFlagBox(this, QStringLiteral("CheckBox") + number,
                                  QStringLiteral("Type 2 forum URL ") + number, 409, 28 + offset);
    }
}

void TForm3::showEvent(QShowEvent *event)
{
    // Centred on the screen at every showing, not only the first.
    if (const QScreen *where = screen()) {
        const QRect area = where->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
    FormShow();
}

void TForm3::keyPressEvent(QKeyEvent *event)
{
    // Esc does not cancel; Enter presses nothing (no button is a default button).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm3::FormShow()
{
    try {
        for (int n = 1; n <= SiteRowCount; ++n)
            Edit[n]->setText(m_store.ReadRegString(UrlValueName(n)));
        for (int n = 1; n <= SiteRowCount; ++n)
            CheckBox[n]->setChecked(IsFlagSet(m_store.ReadRegString(ForumValueName(n))));
        for (int n = 1; n <= SiteRowCount; ++n)
            chkMenu[n]->setChecked(IsFlagSet(m_store.ReadRegString(MenuValueName(n))));
    } catch (const StoreError &error) {
        // Reported once the dialog is up rather than from inside its showing; the controls from
        // the failing value on keep what they showed before.
        const QString message = QString::fromStdString(error.what());
        QTimer::singleShot(0, this, [this, message] { ReportError(this, message); });
    }
}

void TForm3::WriteAll() const
{
    for (int n = 1; n <= SiteRowCount; ++n)
        m_store.WriteRegString(UrlValueName(n), Edit[n]->text());
    for (int n = 1; n <= SiteRowCount; ++n)
        m_store.WriteRegString(ForumValueName(n), QString(FlagChar(CheckBox[n]->isChecked())));
    for (int n = 1; n <= SiteRowCount; ++n)
        m_store.WriteRegString(MenuValueName(n), QString(FlagChar(chkMenu[n]->isChecked())));
}

void TForm3::Button1Click()
{
    try {
        WriteAll();
    } catch (const StoreError &error) {
        // The values before the refused one are stored; the dialog stays open.
        ReportError(this, QString::fromStdString(error.what()));
        return;
    }
    close();
}

void TForm3::Button2Click()
{
    close();
}
