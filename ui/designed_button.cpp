/*
 * Sizes controls from their scaled design, which the font or the caption can enlarge but not
 * reduce.
 */
#include "ui/designed_button.h"

#include "ui/design_scale.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace quorlin {

int DesignedHeight(const QWidget *control, int designed)
{
    // At a scale of 0.8, a designed 25 gives 20, but a font 18 pixels high needs 18 + 3 = 21.
    return std::max(Scaled(designed), control->fontMetrics().height() + Scaled(4));
}

DesignedButton::DesignedButton(const QString &caption, QSize designed, QWidget *parent)
    : QPushButton(caption, parent)
    , m_designed(designed)
{
}

QSize DesignedButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear(); // the text is measured here, without the style's least width
    // The flag keeps a mnemonic's ampersand out of the measured width.
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    const int width = style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, this).width();
    return {std::max(Scaled(m_designed.width()), width), DesignedHeight(this, m_designed.height())};
}

} // namespace quorlin
