#pragma once

#include "gui/core/toolregistry.h"

#include <QWidget>

#include <vector>

class BusyAnimation;
class QToolButton;

// The black bar on the left: the busy animation at the top, then a column of
// one button per tool of the registry between a scroll-up and a scroll-down
// button.
class LeftToolBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ButtonSpacing = 38;
    static constexpr int ScrollStep = 19;

    explicit LeftToolBar(const ToolRegistry &tools, QWidget *parent = nullptr);

    BusyAnimation *Animation() const { return m_animation; }
    // Null for a tool not listed.
    QToolButton *ToolButton(ToolId id) const;
    QToolButton *ScrollUpButton() const { return m_scrollUp; }
    QToolButton *ScrollDownButton() const { return m_scrollDown; }

    // Top of the button column inside its area, 0 or below.
    int ColumnTop() const;
    void ScrollUp();
    void ScrollDown();

Q_SIGNALS:
    void ToolRequested(ToolId id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void MoveColumn(int top);
    void UpdateScrollButtons();

    BusyAnimation *m_animation;
    QToolButton *m_scrollUp;
    QToolButton *m_scrollDown;
    QWidget *m_area;   // clips the column
    QWidget *m_column; // the tool buttons
    const ToolRegistry &m_tools;
    std::vector<QToolButton *> m_buttons; // in the registry's order
};
