/*
 * Builds a logo and four clickable lines from the brand slots and passes their clicks to the
 * desktop opener. The constructor reads the slots once and keeps the addresses as members; each
 * click goes through OpenBrandAddress, where WebLinkTarget filters the address before
 * OpenWithSystem sees it. The lines stand in m_lineArea without a layout, so adjustSize gives
 * their widths and LayOutLines their vertical places once the area has its height.
 */
#include "branding/sponsor_banner.h"

#include "branding/brand_slots.h"
#include "branding/link_label.h"
#include "common/web_address.h"
#include "ui/design_scale.h"
#include "ui/system_opener.h"

#include <QHBoxLayout>
#include <QPixmap>

#include <algorithm>

namespace quorlin {

namespace {

constexpr int BannerHeight = 92;

// The banner stands out as a page would: white in a light theme, the theme's own in a dark one.
void FillAsPage(QWidget *widget)
{
    widget->setBackgroundRole(QPalette::Base);
    widget->setAutoFillBackground(true);
}

} // namespace

void OpenBrandAddress(const QString &address)
{
    const QUrl target = WebLinkTarget(address);
    if (!target.isEmpty())
        OpenWithSystem(target);
}

SponsorBanner::SponsorBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sponsorBanner"));
    FillAsPage(this);
    setFixedHeight(BannerHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_logo = new LinkLabel(this);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setPixmap(QPixmap(QStringLiteral(":/branding/logo.png")));
    // The branding resource must be registered before this runs, or the pixmap is null and the
    // logo gets no size.
    m_logo->setFixedSize(m_logo->pixmap().size());
    m_logo->setAccessibleName(tr("Quorlin logo"));
    row->addWidget(m_logo, 0, Qt::AlignTop);

    m_lineArea = new QWidget(this);
    m_lineArea->setObjectName(QStringLiteral("sponsorLinks"));
    FillAsPage(m_lineArea);
    row->addWidget(m_lineArea, 1);

    QFont font = TahomaFont(15);
    font.setUnderline(true);
    const BrandSlot captions[] = {BrandSlot::Item1, BrandSlot::Item2, BrandSlot::Item3, BrandSlot::Item4};
    const BrandSlot addresses[] = {BrandSlot::Link1, BrandSlot::Link2, BrandSlot::Link3, BrandSlot::Link4};
    // Starting places only: LayOutLines later replaces each top but keeps the left margin set
    // here.
    const int designedTops[] = {-1, 21, 44, 66};
    for (int i = 0; i < 4; ++i) {
        auto *line = new LinkLabel(m_lineArea);
        line->setObjectName(QStringLiteral("sponsorLink%1").arg(i + 1));
        line->setFont(font);
        line->setForegroundRole(QPalette::Link);
        line->setText(ReadBrandSlot(captions[i]));
        line->adjustSize();
        line->move(Scaled(9), Scaled(designedTops[i]));
        m_lines[i] = line;
        m_lineAddresses[i] = ReadBrandSlot(addresses[i]);
        // Captures the index by value, because the loop variable is gone when the click comes.
        connect(line, &LinkLabel::clicked, this, [this, i] { OpenBrandAddress(m_lineAddresses[i]); });
    }
    m_sponsorAddress = ReadBrandSlot(BrandSlot::Link5);
    m_homeAddress = ReadBrandSlot(BrandSlot::Link6);
    connect(m_logo, &LinkLabel::clicked, this, &SponsorBanner::OpenHome);
}

void SponsorBanner::LayOutLines()
{
    const int quarter = m_lineArea->height() / 4;
    const int lineHeight = m_lines[0]->height();
    for (int i = 0; i < 4; ++i)
        m_lines[i]->move(m_lines[i]->x(), (i + 1) * quarter - lineHeight - 5);
}

int SponsorBanner::NeededWidth() const
{
    // The array is never empty, so the iterator can be dereferenced. Widths depend on the
    // captions, hence the search.
    const auto widest = std::max_element(m_lines.cbegin(), m_lines.cend(), [](const LinkLabel *a, const LinkLabel *b) {
        return a->width() < b->width();
    });
    return m_logo->width() + m_lines[0]->x() + (*widest)->width() + 55;
}

int SponsorBanner::LogoWidth() const
{
    return m_logo->width();
}

void SponsorBanner::OpenSponsor() const
{
    OpenBrandAddress(m_sponsorAddress);
}

void SponsorBanner::OpenHome() const
{
    OpenBrandAddress(m_homeAddress);
}

QList<QWidget *> SponsorBanner::Links() const
{
    return {m_logo, m_lines[0], m_lines[1], m_lines[2], m_lines[3]};
}

} // namespace quorlin
