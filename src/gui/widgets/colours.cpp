/*
 * Adds delta to each RGB channel and clamps the result. For example, (250,100,5) shaded by -9
 * becomes (241,91,0).
 */
#include "gui/widgets/colours.h"

#include <algorithm>

QColor ShadeColour(const QColor &colour, int delta)
{
    const QColor rgb = colour.toRgb();
    auto shade = [delta](int channel) { return std::clamp(channel + delta, 0, 255); };
    return QColor(shade(rgb.red()), shade(rgb.green()), shade(rgb.blue()), rgb.alpha());
}
