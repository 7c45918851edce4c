/*
 * Turns designed sizes into screen pixels with one factor taken from the primary screen, which the
 * fonts share.
 */
#include "ui/design_scale.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace quorlin {

double DesignScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // At 96 dots per inch this is 96 / 120 = 0.8, the same factor as without a screen.
    return screen ? screen->logicalDotsPerInch() / 120.0 : 0.8;
}

int Scaled(int designed)
{
    // Rounds to the nearest pixel: at 0.8, 13 gives 10.4 and so 10.
    return static_cast<int>(std::lround(designed * DesignScale()));
}

QFont DesignFont(const QStringList &families, int designedPixelHeight)
{
    QFont font;
    font.setFamilies(families);
    // Qt rejects a pixel size of 0, which a small height can round to.
    font.setPixelSize(std::max(1, Scaled(designedPixelHeight)));
    return font;
}

QFont SansSerifFont(int designedPixelHeight)
{
    return DesignFont(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
        designedPixelHeight);
}

QFont TahomaFont(int designedPixelHeight)
{
    return DesignFont({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
                      designedPixelHeight);
}

} // namespace quorlin
