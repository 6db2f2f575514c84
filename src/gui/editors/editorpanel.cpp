#include "gui/editors/editorpanel.h"

EditorPanel::EditorPanel(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(DesignWidth, DesignHeight);
}

void EditorPanel::SetEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    Q_EMIT EditingChanged(editing);
}
