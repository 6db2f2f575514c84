#pragma once

#include <QColor>

// The colour with delta added to each of red, green and blue, each kept
// within 0..255; alpha is kept. The bottom bands of the message dialog and the
// about window use the button-face colour shaded by -9.
QColor ShadeColour(const QColor &colour, int delta);
