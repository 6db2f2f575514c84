#pragma once

class TMainForm;

// Small mode: the main window's "Switch to small mode" (View menu, toolbar
// "Small", F12) hides the main window and shows the small bar, created on
// the first switch and kept until it is closed. The bar follows the timing
// engine's controls and the one-second tick, and forwards its commands to
// the main window's.
void RegisterSmallMode(TMainForm &window);
