/*
 * Base for editor panels. It keeps the editing flag and announces each change of it, and it makes
 * read-only text and number fields look inactive. On show, it installs itself as event filter on
 * every line edit, spin box and text edit then present. Each ReadOnlyChange on those fields then
 * reapplies the greyed or default palette.
 */
#include "gui/editors/editorpanel.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Returns false for widgets that are not text or number fields. Otherwise stores their read-only
// flag in readOnly and returns true.
bool IsReadOnlyField(const QObject *object, bool &readOnly)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(object))
        readOnly = line->isReadOnly();
    else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(object))
        readOnly = spin->isReadOnly();
    else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(object))
        readOnly = plain->isReadOnly();
    else if (const auto *rich = qobject_cast<const QTextEdit *>(object))
        readOnly = rich->isReadOnly();
    else
        return false;
    return true;
}

// A field that takes no typing looks like it: the window's background and
// greyed text, until Edit or Add makes it editable again.
void ShowFieldState(QWidget *field)
{
    bool readOnly = false;
    if (!IsReadOnlyField(field, readOnly))
        return;
    if (readOnly) {
        QPalette greyed = field->palette();
        greyed.setColor(QPalette::Base, greyed.color(QPalette::Window));
        greyed.setColor(QPalette::Text, greyed.color(QPalette::Disabled, QPalette::Text));
        field->setPalette(greyed);
    } else {
        field->setPalette(QPalette()); // inherit everything again
    }
}

} // namespace

EditorPanel::EditorPanel(QWidget *parent) : QWidget(parent)
{
    // Every panel is at least the design size.
    setMinimumSize(DesignWidth, DesignHeight);
}

void EditorPanel::SetEditing(bool editing)
{
    // EditingChanged is emitted only on a real change.
    if (m_editing == editing)
        return;
    m_editing = editing;
    Q_EMIT EditingChanged(editing);
}

void EditorPanel::showEvent(QShowEvent *event)
{
    // The fields follow their read-only state from the first show on.
    for (QWidget *child : findChildren<QWidget *>()) {
        bool readOnly = false;
        if (!IsReadOnlyField(child, readOnly))
            continue;
        // Removing before installing leaves one filter per child across repeated shows.
        child->removeEventFilter(this);
        child->installEventFilter(this);
        ShowFieldState(child);
    }
    QWidget::showEvent(event);
}

bool EditorPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only the palette reacts here; the event then goes on to the default handling.
    if (event->type() == QEvent::ReadOnlyChange && watched->isWidgetType())
        ShowFieldState(static_cast<QWidget *>(watched));
    return QWidget::eventFilter(watched, event);
}
