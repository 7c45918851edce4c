/*
 * Builds a modal About dialog of fixed size from labels, a link and an OK button, placed at design
 * coordinates that pass through Scaled. The constructor's layout is provisional: on each showing,
 * showEvent has FitToTexts measure the labels again, move those that depend on a neighbour's width
 * and fix the dialog's size, and then centres the result. A click on the link only emits
 * linkClicked, while OK accepts the dialog.
 */
#include "branding/about_dialog.h"

#include "branding/link_label.h"
#include "branding/product_addresses.h"
#include "ui/design_scale.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace quorlin {

namespace {

// Takes the position in unscaled design units and applies Scaled itself, so callers must not scale
// first. The font and text are set before adjustSize because the label's size follows from both.
// The parent widget owns the label.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font, QPoint designed)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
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

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(tr("About"));
    setModal(true);
    // A fixed dialog border: no resizing, no minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(SansSerifFont(13));
    // Holds only until the first showing, when FitToTexts replaces it with a fixed size.
    resize(Scaled(303), Scaled(256));

    const QFont text13 = TahomaFont(13);
    const QFont text12 = TahomaFont(12);
    m_downloadLine1 =
        MakeLabel(this, QStringLiteral("downloadLine1"), tr("To download your own brandable"), text13, {29, 16});
    m_downloadLine2 = MakeLabel(this, QStringLiteral("downloadLine2"), tr("copy of Quorlin, Go to:"), text13, {29, 32});

    m_homeLink = new LinkLabel(this);
    m_homeLink->setObjectName(QStringLiteral("homeLink"));
    QFont linkFont = SansSerifFont(13);
    linkFont.setUnderline(true);
    m_homeLink->setFont(linkFont);
    m_homeLink->setForegroundRole(QPalette::Link);
    // Stands in only until ShowProductHome sets the real caption at the end of the constructor.
    m_homeLink->setText(QStringLiteral("Link1"));
    m_homeLink->adjustSize();
    m_homeLink->move(Scaled(32), Scaled(52));

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setGeometry(Scaled(104), Scaled(120), Scaled(75), Scaled(25));
    m_okButton->setDefault(true);

    m_productName = MakeLabel(this, QStringLiteral("productName"), QStringLiteral("Quorlin"), text13, {104, 152});
    m_trademark = MakeLabel(this, QStringLiteral("trademark"), QStringLiteral("TM"), SmallFont(8), {163, 157});
    m_version = MakeLabel(this, QStringLiteral("version"), tr("Version %1").arg(ProductVersion()), text13, {175, 152});
    m_copyright = MakeLabel(this, QStringLiteral("copyright"),
                            tr("Copyright \u00A9 2026 Quorlin Software. All rights reserved."), text13, {32, 176});
    m_company = MakeLabel(this, QStringLiteral("company"), QStringLiteral("Quorlin Software"), text12, {88, 200});
    m_developer = MakeLabel(this, QStringLiteral("developer"), tr("Developed by Quorlin Labs"), text12, {88, 216});
    m_website =
        MakeLabel(this, QStringLiteral("website"), QStringLiteral("www.quorlinsoftware.example"), text12, {88, 232});

    // The OK button comes first in the tab order; the labels take no focus.
    m_okButton->setFocus();

    // Forwards signal to signal: the dialog opens nothing itself and stays open after the click.
    connect(m_homeLink, &LinkLabel::clicked, this, &AboutDialog::linkClicked);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    ShowProductHome();
}

void AboutDialog::ShowProductHome()
{
    m_homeLink->setText(ProductHomeURL());
    // FitToTexts leaves the link out, so it has to be sized here whenever its text changes. The
    // top left corner stays where the constructor put it.
    m_homeLink->adjustSize();
}

void AboutDialog::showEvent(QShowEvent *event)
{
    // Has to come before the centring, which depends on the final size.
    FitToTexts();
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        // For a window, move places the frame's corner, not the contents', hence the use of
        // frameGeometry above. Without any screen the position is left alone.
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void AboutDialog::FitToTexts()
{
    // Labels size themselves to their texts, as they would on a change of caption.
    for (QLabel *label : {m_productName, m_copyright, m_company, m_trademark, m_version, m_downloadLine1,
                          m_downloadLine2, m_developer, m_website})
        label->adjustSize();
    // The mark follows the product name's text, whatever its width, and the version the mark.
    m_trademark->move(m_productName->x() + m_productName->width(), m_productName->y() + Scaled(5));
    // Needs the mark already moved. If Scaled changes nothing, a name at x 104 and 50 wide puts
    // the mark at 154, and a mark 10 wide puts the version at 170.
    m_version->move(m_trademark->x() + m_trademark->width() + Scaled(6), m_productName->y());

    // The rule gives the outer size; the frame, where the window system reports one, is taken off.
    const QSize outer(2 * m_copyright->x() + m_copyright->width() + 10, m_company->y() + m_website->height() + 75);
    // Zero where both geometries agree, and the contents then get the whole outer size.
    const QSize frame = frameGeometry().size() - geometry().size();
    setFixedSize(outer - frame);
}

} // namespace quorlin
