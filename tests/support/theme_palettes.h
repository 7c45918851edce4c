#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace quorlin {

// A light and a dark theme's palette, as a desktop gives them to every window.
inline QPalette LightPalette()
{
    return QApplication::style()->standardPalette();
}

inline QPalette DarkPalette()
{
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x24, 0x24, 0x24);
    const QColor text(0xee, 0xee, 0xee);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// The rows of a test that runs on a light and on a dark theme: a column "dark".
inline void ThemeRows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

inline QPalette ThemePalette(bool dark)
{
    return dark ? DarkPalette() : LightPalette();
}

// The application's palette for as long as it lives; the one before comes back after.
class ApplicationPalette final
{
public:
    explicit ApplicationPalette(const QPalette &palette)
        : m_before(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ApplicationPalette() { QApplication::setPalette(m_before); }
    ApplicationPalette(const ApplicationPalette &) = delete;
    ApplicationPalette &operator=(const ApplicationPalette &) = delete;

private:
    QPalette m_before;
};

// The contrast ratio of two colours as WCAG measures it: 1 for the same, 21 for black on white.
inline double ContrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// How many pixels of the area are painted in exactly that colour.
inline int PixelsOf(const QImage &image, const QRect &area, const QColor &colour)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    const QRect inside = area.intersected(pixels.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += QColor(pixels.pixel(x, y)) == colour ? 1 : 0;
    return count;
}

} // namespace quorlin
