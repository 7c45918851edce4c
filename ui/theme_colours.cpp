#include "ui/theme_colours.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>

namespace quorlin {

namespace {

// Sets the problem colour again whenever the palette the label inherits changes. Setting it is a
// change too; the colour is then already right and nothing more happens.
class ProblemColouring final : public QObject
{
public:
    explicit ProblemColouring(QLabel *label)
        : QObject(label)
    {
        Apply(label);
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            Apply(static_cast<QLabel *>(watched));
        return false;
    }

private:
    static void Apply(QLabel *label)
    {
        const QColor wanted = ProblemColour(label->palette());
        if (label->palette().color(QPalette::WindowText) == wanted)
            return;
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, wanted);
        label->setPalette(palette);
    }
};

} // namespace

QColor ProblemColour(const QPalette &palette)
{
    // A dark red on a light window, a light one on a dark window.
    return palette.color(QPalette::Window).lightness() >= 128 ? QColor(0xb0, 0x00, 0x20) : QColor(0xff, 0x8a, 0x80);
}

void ShowAsProblem(QLabel *label)
{
    new ProblemColouring(label);
}

} // namespace quorlin
