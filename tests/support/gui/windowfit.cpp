/*
 * Checks a shown window for texts its widgets cannot show whole or paint too faintly, gives a dark
 * palette to run those checks under, and saves screenshots on request. CutTexts and
 * UnreadableTexts walk every descendant widget, skip hidden ones, those of other windows and Qt's
 * qt_-named helpers, and hand each to a per-class check. Each check appends one line per fault to
 * a shared list. Sizes are measured with the widget's own font metrics and the style's content
 * rectangles; colours use WCAG's relative luminance and contrast ratio.
 */
#include "support/gui/windowfit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {

// Names a widget by its object name, or by its class name when it has none, followed by at most 40
// characters of its text with runs of whitespace folded. A longer text is cut and ends in an
// ellipsis.
QString Describe(const QWidget &widget, const QString &text)
{
    QString name = widget.objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget.metaObject()->className());
    QString shown = text.simplified();
    if (shown.size() > 40)
        shown = shown.left(40) + u'…';
    return QStringLiteral("%1 \"%2\"").arg(name, shown);
}

// Returns the width of the widest line, so a two-line text needs only as much room as its longer
// line.
int TextWidth(const QWidget &widget, QString text)
{
    text.remove(QStringLiteral("&&")); // an escaped ampersand is one character; near enough
    // A mnemonic marker takes no room when drawn, so "&Open" is measured as "Open".
    text.remove(u'&');
    int widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = qMax(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

// Whether the widget lies inside each widget that holds it, up to the window
// or to a scrolled view's viewport (whose contents may lie outside on purpose).
bool InsideHolders(const QWidget &widget, const QWidget &window, const QStringList &scrolling)
{
    // Carries the widget's rectangle up through each holder's coordinates by adding the position
    // of each child in turn. For example, a 100-pixel-wide button at x 250 spans 250 to 349 and
    // does not fit in a 300-pixel-wide group box, which gives false.
    const QWidget *child = &widget;
    QRect area = widget.rect();
    while (child != &window && child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        area.translate(child->pos());
        // The viewport test comes before the containment test for that holder, so a view's
        // contents are never judged against the viewport's visible area.
        if (qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) &&
            parent == static_cast<const QAbstractScrollArea *>(parent->parentWidget())->viewport())
            return true;
        if (scrolling.contains(parent->objectName()))
            return true;
        if (!parent->rect().contains(area))
            return false;
        child = parent;
    }
    return true;
}

void CheckButton(const QAbstractButton &button, QStringList &faults)
{
    const QString text = button.text();
    if (text.isEmpty())
        return;
    // The icon adds its width plus a 2-pixel gap. This total is used for push buttons only.
    const int need =
        TextWidth(button, text) + (button.icon().isNull() ? 0 : button.iconSize().width() + 2);
    if (const auto *push = qobject_cast<const QPushButton *>(&button)) {
        // initFrom copies the button's current rectangle into the option, so the contents
        // rectangle the style returns depends on the button's present size.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = text;
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        const QRect contents =
            push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        if (contents.width() < need)
            faults << Describe(button, text) +
                          QStringLiteral(": %1 of %2 pixels").arg(contents.width()).arg(need);
        return;
    }
    // Check boxes and radio buttons compare only the text's width with the style's contents
    // rectangle for that kind of control.
    const bool check = qobject_cast<const QCheckBox *>(&button) != nullptr;
    if (check || qobject_cast<const QRadioButton *>(&button)) {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = text;
        const QRect contents = button.style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, &button);
        if (contents.width() < TextWidth(button, text))
            faults << Describe(button, text) + QStringLiteral(": %1 of %2 pixels")
                                                   .arg(contents.width())
                                                   .arg(TextWidth(button, text));
        return;
    }
    if (const auto *tool = qobject_cast<const QToolButton *>(&button)) {
        const Qt::ToolButtonStyle style = tool->toolButtonStyle();
        // An icon-only tool button shows no text, so there is nothing that could be cut.
        if (style == Qt::ToolButtonIconOnly)
            return;
        // With text only, QSize() is invalid and counts as empty, so no icon width is added, and
        // its negative height loses to the text height in qMax.
        const QSize icon = style == Qt::ToolButtonTextOnly ? QSize() : tool->iconSize();
        const int textWidth = TextWidth(*tool, text);
        const int textHeight = tool->fontMetrics().height();
        // Text under the icon stacks the two, while every other style places them side by side.
        // For example, 60-pixel text 15 high with a 16x16 icon needs 60x31 under the icon and
        // 78x16 beside it.
        const QSize need = style == Qt::ToolButtonTextUnderIcon
                               ? QSize(qMax(textWidth, icon.width()), icon.height() + textHeight)
                               : QSize(textWidth + (icon.isEmpty() ? 0 : icon.width() + 2),
                                       qMax(textHeight, icon.height()));
        if (need.width() > tool->width() || need.height() > tool->height())
            faults << Describe(button, text) + QStringLiteral(": %1x%2 of %3x%4 pixels")
                                                   .arg(tool->width())
                                                   .arg(tool->height())
                                                   .arg(need.width())
                                                   .arg(need.height());
    }
}

void CheckLabel(const QLabel &label, QStringList &faults)
{
    // A label showing a pixmap, or showing no text, has no text to cut.
    if (label.text().isEmpty() || !label.pixmap().isNull())
        return;
    const QRect contents = label.contentsRect();
    if (label.wordWrap()) {
        // With word wrap, only the height can fall short: heightForWidth gives the height the
        // wrapped text needs at the label's present width.
        const int need = label.heightForWidth(label.width());
        if (need > label.height())
            faults << Describe(label, label.text()) +
                          QStringLiteral(": %1 of %2 pixels high").arg(label.height()).arg(need);
        return;
    }
    const QSize hint = label.sizeHint();
    // One pixel of slack in height is allowed. A 120x17 hint passes on a 120x16 label, while a
    // 121-pixel-wide hint fails.
    if (hint.width() > label.width() || hint.height() > label.height() + 1)
        faults << Describe(label, label.text()) + QStringLiteral(": %1x%2 of %3x%4 pixels")
                                                      .arg(label.width())
                                                      .arg(label.height())
                                                      .arg(hint.width())
                                                      .arg(hint.height());
    Q_UNUSED(contents);
}

// WCAG's relative luminance and contrast ratio.
double Luminance(const QColor &colour)
{
    // Turns a gamma-encoded channel value between 0 and 1 into linear light. For example, 0.5
    // becomes about 0.214.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The ratio runs from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05).
    // Mid grey on white gives about 1.05 / 0.264, which is near 3.98.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The colour a widget's text is painted on: its own or a holder's filled
// background, a view's viewport, or the window's.
QColor BackgroundBehind(const QWidget &widget)
{
    // Walks up to the first widget that paints its own background, is a window or is a scroll
    // area's viewport, and returns that widget's background-role colour.
    for (const QWidget *w = &widget; w; w = w->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
        if (w->autoFillBackground() || w->isWindow() || (area && area->viewport() == w))
            return w->palette().color(w->backgroundRole());
    }
    return widget.palette().color(QPalette::Window);
}

QColor ColourOf(const QVariant &value, const QColor &fallback)
{
    // A model's colour role may hold a brush or a colour. A brush with no style, an invalid colour
    // or a value that is neither gives the fallback.
    if (value.canConvert<QBrush>() && value.value<QBrush>().style() != Qt::NoBrush)
        return value.value<QBrush>().color();
    if (value.canConvert<QColor>() && value.value<QColor>().isValid())
        return value.value<QColor>();
    return fallback;
}

// The 3:1 threshold is used by both CheckView and UnreadableTexts. Mid grey on white, at about
// 3.98, passes.
constexpr double ReadableContrast = 3.0;

void CheckView(const QAbstractItemView &view, QStringList &faults)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return;
    const QPalette &palette = view.palette();
    // Only the first 12 rows are sampled, but every column of each row is checked.
    const int rows = qMin(model->rowCount(), 12);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index, Qt::DisplayRole).toString().isEmpty())
                continue;
            const QColor base = palette.color(QPalette::Base);
            // Colours the model leaves unset fall back to the view's palette Base and Text, which
            // is what the view paints them with.
            const QColor back = ColourOf(model->data(index, Qt::BackgroundRole), base);
            const QColor text =
                ColourOf(model->data(index, Qt::ForegroundRole), palette.color(QPalette::Text));
            if (Contrast(back, text) < ReadableContrast) {
                faults << Describe(view, model->data(index).toString()) +
                              QStringLiteral(": cell %1,%2 is %3 on %4")
                                  .arg(row)
                                  .arg(column)
                                  .arg(text.name(), back.name());
                // Stops at the first unreadable cell, so each view gives at most one line.
                return;
            }
        }
    }
}

} // namespace

QStringList UnreadableTexts(const QWidget &window)
{
    QStringList faults;
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        // Disabled widgets are skipped, as are widgets whose window is another one, such as a
        // dialog parented to this window.
        if (!widget->isVisible() || !widget->isEnabled() || widget->window() != &window ||
            widget->objectName().startsWith(u"qt_"))
            continue;
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
            CheckView(*view, faults);
            continue;
        }
        QString text;
        QColor back;
        QColor fore;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            text = label->text();
            back = BackgroundBehind(*label);
            fore = label->palette().color(label->foregroundRole());
        } else if (const auto *push = qobject_cast<const QPushButton *>(widget)) {
            text = push->text();
            // A push button paints its own face, so it is judged on Button and ButtonText rather
            // than on what lies behind it.
            back = push->palette().color(QPalette::Button);
            fore = push->palette().color(QPalette::ButtonText);
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            text = button->text();
            back = BackgroundBehind(*button);
            fore = button->palette().color(button->foregroundRole());
        }
        // Widgets of other classes leave text empty and are skipped here, before their
        // default-constructed colours would be compared.
        if (text.trimmed().isEmpty() || Contrast(back, fore) >= ReadableContrast)
            continue;
        faults << Describe(*widget, text) +
                      QStringLiteral(": %1 on %2").arg(fore.name(), back.name());
    }
    return faults;
}

QPalette DarkDesktopPalette()
{
    // The colours of a common dark desktop theme.
    QPalette dark;
    // With these colours, Text on Base comes to about 13:1.
    const QColor window(0x2b, 0x2b, 0x2b);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor text(0xe6, 0xe6, 0xe6);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    dark.setColor(QPalette::Shadow, Qt::black);
    dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return dark;
}

QStringList CutTexts(const QWidget &window, const QStringList &scrolling)
{
    QStringList faults;
    const QList<QWidget *> widgets = window.findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        if (!widget->isVisible() || widget->window() != &window)
            continue;
        // Qt's own helpers (a toolbar's extension button, a scroll bar's
        // parts) are judged through their owners.
        if (widget->objectName().startsWith(u"qt_"))
            continue;
        const QString before = faults.isEmpty() ? QString() : faults.last();
        const int count = faults.size();
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            CheckLabel(*label, faults);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            CheckButton(*button, faults);
        else if (const auto *box = qobject_cast<const QGroupBox *>(widget)) {
            // The group box's minimum size hint covers its title. A title only counts as cut when
            // that hint is wider than the box.
            if (!box->title().isEmpty() && box->minimumSizeHint().width() > box->width())
                faults << Describe(*box, box->title()) + QStringLiteral(": %1 of %2 pixels")
                                                             .arg(box->width())
                                                             .arg(box->minimumSizeHint().width());
        } else if (const auto *bar = qobject_cast<const QToolBar *>(widget)) {
            const auto *extension =
                bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            // The extension button shows inside the toolbar only when some actions did not fit,
            // which is why its overlap with the bar means buttons were folded away.
            if (extension && extension->isVisible() &&
                bar->rect().intersects(extension->geometry()))
                faults << Describe(*bar, QString()) + QStringLiteral(": buttons folded away");
        } else if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                // The 8 pixels allow for the tab's own padding around the text. A tab narrower
                // than text plus 8 counts as cut.
                if (tabs->tabRect(i).width() < TextWidth(*tabs, tabs->tabText(i)) + 8)
                    faults << Describe(*tabs, tabs->tabText(i)) + QStringLiteral(": tab cut");
            }
        }
        Q_UNUSED(before);
        // Only labels, buttons and group boxes are checked for placement. Toolbars and tab bars
        // are not.
        const bool textual = qobject_cast<const QLabel *>(widget) ||
                             qobject_cast<const QAbstractButton *>(widget) ||
                             qobject_cast<const QGroupBox *>(widget);
        // The count comparison reports placement only for a widget that got no size fault in this
        // pass, so one widget is never listed twice.
        if (textual && faults.size() == count && !InsideHolders(*widget, window, scrolling))
            faults << Describe(*widget, QString()) + QStringLiteral(": outside its window's area");
    }
    return faults;
}

QString SaveScreenshot(QWidget &window, const QString &name)
{
    // Without the screenshots environment variable nothing is saved and the empty string comes
    // back.
    const QString dir = qEnvironmentVariable("TOLLBEAM_SCREENSHOTS_DIR");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    // QPixmap::save picks the PNG format from the suffix. An empty string comes back when saving
    // fails, as well as when no folder is set.
    return window.grab().save(path) ? path : QString();
}
