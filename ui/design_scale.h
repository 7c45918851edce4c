#pragma once

#include <QFont>
#include <QStringList>

namespace quorlin {

// The windows are designed at 120 pixels per inch; designed positions and sizes are scaled to the
// screen's resolution, while sizes that the code computes stay plain pixels.
double DesignScale();
int Scaled(int designed);

// Fonts by their designed character height in pixels at 120 pixels per inch.
QFont DesignFont(const QStringList &families, int designedPixelHeight);
QFont SansSerifFont(int designedPixelHeight); // the windows' "MS Sans Serif"
QFont TahomaFont(int designedPixelHeight);

} // namespace quorlin
