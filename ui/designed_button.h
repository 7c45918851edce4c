#pragma once

#include <QPushButton>

namespace quorlin {

// A control's height: as designed (in the design unit), taller only when its font needs it.
int DesignedHeight(const QWidget *control, int designed);

// A push button of its designed size (in the design unit), wider only when its caption needs it
// (a translation) and taller only when its font does: the style's own least size for a button
// with text is more than designed.
class DesignedButton final : public QPushButton
{
public:
    DesignedButton(const QString &caption, QSize designed, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QSize m_designed;
};

} // namespace quorlin
