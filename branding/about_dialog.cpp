#include "branding/about_dialog.h"

#include "common/design_scale.h"
#include "branding/link_label.h"
#include "branding/product_addresses.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace {

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font, QPoint designed)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setText(text);
    label->adjustSize();
    label->move(Scaled(designed.x()), Scaled(designed.y()));
    return label;
}

QFont SmallFont(int designedPixelHeight)
{
    return DesignFont({QStringLiteral("Small Fonts"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")},
                      designedPixelHeight);
}

} // namespace

TForm2::TForm2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    // A fixed dialog border: no resizing, no minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(SansSerifFont(13));
    resize(Scaled(303), Scaled(256));

    const QFont text13 = TahomaFont(13);
    const QFont text12 = TahomaFont(12);
    Label5 = MakeLabel(this, QStringLiteral("Label5"), QStringLiteral("To download your own brandable"), text13,
                       {29, 16});
    Label6 = MakeLabel(this, QStringLiteral("Label6"), QStringLiteral("copy of Quorlin, Go to:"), text13, {29, 32});

    lblLink1 = new LinkLabel(this);
    lblLink1->setObjectName(QStringLiteral("lblLink1"));
    QFont linkFont = SansSerifFont(13);
    linkFont.setUnderline(true);
    lblLink1->setFont(linkFont);
    QPalette blue = lblLink1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblLink1->setPalette(blue);
    lblLink1->setText(QStringLiteral("Link1"));
    lblLink1->adjustSize();
    lblLink1->move(Scaled(32), Scaled(52));

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(Scaled(104), Scaled(120), Scaled(75), Scaled(25));
    Button1->setDefault(true);

    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Quorlin"), text13, {104, 152});
    Label4 = MakeLabel(this, QStringLiteral("Label4"), QStringLiteral("TM"), SmallFont(8), {163, 157});
    Label2 = MakeLabel(this, QStringLiteral("Label2"),
                       QStringLiteral("Copyright \u00A9 2026 Quorlin Software. All rights reserved."), text13,
                       {32, 176});
    Label3 = MakeLabel(this, QStringLiteral("Label3"), QStringLiteral("Quorlin Software"), text12, {88, 200});
    Label7 = MakeLabel(this, QStringLiteral("Label7"), QStringLiteral("Developed by Quorlin Labs"),
                       text12, {88, 216});
    Label8 = MakeLabel(this, QStringLiteral("Label8"), QStringLiteral("www.quorlinsoftware.example"), text12,
                       {88, 232});

    // The OK button comes first in the tab order; the labels take no focus.
    Button1->setFocus();

    connect(lblLink1, &LinkLabel::clicked, this, &TForm2::linkClicked);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

    FormCreate();
}

void TForm2::FormCreate()
{
    lblLink1->setText(ProductHomeURL());
    lblLink1->adjustSize();
}

void TForm2::showEvent(QShowEvent *event)
{
    FormShow();
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void TForm2::FormShow()
{
    // Labels size themselves to their texts, as they would on a change of caption.
    for (QLabel *label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8})
        label->adjustSize();
    // The mark follows the product name's text, whatever its width.
    Label4->move(Label1->x() + Label1->width(), Label1->y() + Scaled(5));

    // The rule gives the outer size; the frame, where the window system reports one, is taken off.
    const QSize outer(2 * Label2->x() + Label2->width() + 10, Label3->y() + Label8->height() + 75);
    const QSize frame = frameGeometry().size() - geometry().size();
    setFixedSize(outer - frame);
}

void TForm2::Button1Click()
{
    accept();
}
