#pragma once

#include "gui/core/toolhost.h"

#include <QWidget>

#include <array>

class BusyAnimation;
class QToolButton;

// The black bar on the left: the busy animation at the top, then a column of
// one button per tool between a scroll-up and a scroll-down button.
class LeftToolBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ButtonSpacing = 38;
    static constexpr int ScrollStep = 19;

    explicit LeftToolBar(QWidget *parent = nullptr);

    BusyAnimation *Animation() const { return m_animation; }
    QToolButton *ToolButton(ToolKind kind) const { return m_buttons[size_t(kind)]; }
    QToolButton *ScrollUpButton() const { return m_scrollUp; }
    QToolButton *ScrollDownButton() const { return m_scrollDown; }

    // Top of the button column inside its area, 0 or below.
    int ColumnTop() const;
    void ScrollUp();
    void ScrollDown();

Q_SIGNALS:
    void ToolRequested(ToolKind kind);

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
    std::array<QToolButton *, ToolCount> m_buttons{};
};
