#pragma once

#include "base/core/displaytexts.h"

#include <QString>

// The small bar's readout: twelve slots, each a display text with a prefix.
// The prefix shown when a slot is chosen can differ from the one the
// one-second refresh writes.
inline constexpr int SmallReadoutCount = 12;

// The caption of a slot in the readout's drop-down list.
QString SmallReadoutCaption(int slot);
// The readout text right after choosing `slot`.
QString SmallReadoutOnChoice(int slot, const DisplayTexts &texts);
// The readout text the one-second refresh writes for `slot`.
QString SmallReadoutEachSecond(int slot, const DisplayTexts &texts);
// A chosen number as a slot: above the last counts as the last, below 0 as 0.
int ClampSmallReadout(int slot);
// The next slot: after the last comes 1 (slot 0, the clock, is reached only
// backwards or from the list).
int NextSmallReadout(int slot);
// The previous slot: before 0 comes the last.
int PreviousSmallReadout(int slot);
