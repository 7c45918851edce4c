#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <array>

namespace quorlin {

class LinkLabel;

// The white banner across the top of the main window: the logo, which opens the home link, and
// four sponsor lines, each opening its own address. Captions and addresses come from the brand
// slots of the program file.
class SponsorBanner final : public QWidget
{
    Q_OBJECT

public:
    explicit SponsorBanner(QWidget *parent = nullptr);

    // Puts each line 5 pixels above a quarter line of the banner (all by the first line's height).
    void LayOutLines();
    // The width the banner needs: the logo, the lines' left margin, the widest line and 55 pixels.
    int NeededWidth() const;
    int LogoWidth() const;
    // The logo and the four lines, in the order Tab takes them.
    QList<QWidget *> Links() const;

    // The sponsor's own address (its brand slot), shown on the "Sponsored by" menu item.
    const QString &SponsorAddress() const { return m_sponsorAddress; }

    void OpenSponsor() const;
    void OpenHome() const;

private:
    LinkLabel *m_logo = nullptr;
    QWidget *m_lineArea = nullptr;
    std::array<LinkLabel *, 4> m_lines{};
    std::array<QString, 4> m_lineAddresses;
    QString m_sponsorAddress;
    QString m_homeAddress;
};

// Hands a brand address to the desktop opener when it is a web address; anything else opens nothing.
void OpenBrandAddress(const QString &address);

} // namespace quorlin
