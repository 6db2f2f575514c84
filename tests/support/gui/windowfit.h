#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Texts a shown window does not show whole: a label, button, check box,
// group box title or tab narrower or lower than its text needs, a control
// that lies partly outside the widgets holding it (scrolled views excepted),
// or a toolbar that had to fold its buttons away. One line per fault, naming
// the widget by its object name (or its class and text).
// Widgets named in `scrolling` move their children in and out of sight on
// purpose (a column of buttons with scroll arrows); what they hold is not
// judged by its place.
QStringList CutTexts(const QWidget &window, const QStringList &scrolling = {});

// Texts a shown window paints too close in colour to what lies behind them
// (a contrast below 3:1): labels, buttons and the cells of item views, with
// the colours the widgets' palettes and the models' colour roles give.
// Disabled controls are left out (they are dim on purpose).
QStringList UnreadableTexts(const QWidget &window);

// A dark palette as a desktop's dark theme gives one.
class QPalette;
QPalette DarkDesktopPalette();

// Saves a picture of the window as DIR/NAME.png, DIR being
// $TOLLBEAM_SCREENSHOTS_DIR or, when that is not set, nothing is saved.
// Returns the path written, or an empty string.
QString SaveScreenshot(QWidget &window, const QString &name);
