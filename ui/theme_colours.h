#pragma once

#include <QColor>

class QLabel;
class QPalette;

namespace quorlin {

// Colours taken from the palette, so that a dark desktop theme shows the windows as well as a
// light one does; none is fixed, and each follows a change of the palette while the program runs.

// A problem told in a window: a red that stands out against the palette's window colour.
QColor ProblemColour(const QPalette &palette);

// Shows the label's text in ProblemColour, now and after every change of the palette.
void ShowAsProblem(QLabel *label);

} // namespace quorlin
