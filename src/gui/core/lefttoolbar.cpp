/*
 * Builds the narrow left bar as one vertical layout: the busy animation, a scroll-up button, a
 * clipping area holding a column of checkable tool buttons, and a scroll-down button. The column
 * belongs to no layout. It is sized and moved by hand inside its area, so scrolling only changes
 * its y position in ScrollStep steps. A click on a tool button just emits ToolRequested with that
 * tool's id. After every move and resize the scroll buttons are enabled or disabled again.
 */
#include "gui/core/lefttoolbar.h"

#include "gui/core/busyanimation.h"
#include "gui/widgets/icons.h"

#include <QToolButton>
#include <QVBoxLayout>

LeftToolBar::LeftToolBar(const ToolRegistry &tools, QWidget *parent)
    : QWidget(parent), m_tools(tools)
{
    setObjectName(QStringLiteral("PanelLeftToolBar"));
    setFixedWidth(56);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, QColor(220, 220, 220));
    pal.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    // A pressed button is drawn in the button colour: keep it dark so the
    // light caption stays legible in both states.
    pal.setColor(QPalette::Button, QColor(64, 64, 64));
    pal.setColor(QPalette::Light, QColor(96, 96, 96));
    pal.setColor(QPalette::Midlight, QColor(80, 80, 80));
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(2);

    m_animation = new BusyAnimation(this);
    layout->addWidget(m_animation, 0, Qt::AlignHCenter);

    m_scrollUp = new QToolButton(this);
    m_scrollUp->setObjectName(QStringLiteral("ScrollUp"));
    m_scrollUp->setIcon(TollbeamIcon(QStringLiteral("scroll-up"), QStringLiteral("go-up")));
    m_scrollUp->setToolTip(tr("Scroll the tool buttons up"));
    m_scrollUp->setAutoRaise(true);
    m_scrollUp->setFixedSize(48, 14);
    layout->addWidget(m_scrollUp, 0, Qt::AlignHCenter);

    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("ToolButtonArea"));
    layout->addWidget(m_area, 1);
    m_column = new QWidget(m_area);
    // One 38 px slot per tool sets the column's height, so ten tools give 380 px; the area shows
    // whatever part of it fits.
    m_column->setFixedSize(52, ButtonSpacing * tools.Count());

    QFont small = font();
    // Captions are capped at 7 pt; a desktop font that is already smaller is kept as it is.
    small.setPointSizeF(qMin(small.pointSizeF(), 7.0));
    for (const ToolDescriptor &tool : tools) {
        auto *button = new QToolButton(m_column);
        button->setFont(small);
        button->setObjectName(QStringLiteral("ToolButton_") + QLatin1String(tool.ButtonText));
        button->setText(tr(tool.ButtonText));
        button->setIcon(TollbeamIcon(tool.Icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIconSize(QSize(18, 18));
        // The index is the vector's size before the push, so the fourth button sits at y 114. Each
        // button is 36 px high, which leaves a 2 px gap to the next.
        button->setGeometry(0, int(m_buttons.size()) * ButtonSpacing, 52, ButtonSpacing - 2);
        const ToolId id = tool.Id;
        // A checkable button has already toggled itself when clicked fires. Toggling back restores
        // its previous state, and the main window's RefreshToolButtons later sets it from whether
        // the tool's window exists.
        connect(button, &QToolButton::clicked, this, [this, button, id] {
            // The pressed state follows the tool's window, not the click.
            button->setChecked(!button->isChecked());
            Q_EMIT ToolRequested(id);
        });
        m_buttons.push_back(button);
    }

    m_scrollDown = new QToolButton(this);
    m_scrollDown->setObjectName(QStringLiteral("ScrollDown"));
    m_scrollDown->setIcon(TollbeamIcon(QStringLiteral("scroll-down"), QStringLiteral("go-down")));
    m_scrollDown->setToolTip(tr("Scroll the tool buttons down"));
    m_scrollDown->setAutoRaise(true);
    m_scrollDown->setFixedSize(48, 14);
    layout->addWidget(m_scrollDown, 0, Qt::AlignHCenter);

    connect(m_scrollUp, &QToolButton::clicked, this, &LeftToolBar::ScrollUp);
    connect(m_scrollDown, &QToolButton::clicked, this, &LeftToolBar::ScrollDown);
    UpdateScrollButtons();
}

QToolButton *LeftToolBar::ToolButton(ToolId id) const
{
    const int index = m_tools.IndexOf(id);
    // Relies on m_buttons being filled in the registry's order, so a registry index is also a
    // button index.
    return index < 0 ? nullptr : m_buttons[size_t(index)];
}

int LeftToolBar::ColumnTop() const
{
    return m_column->y();
}

void LeftToolBar::ScrollUp()
{
    // Adding ScrollStep moves the column 19 px down inside its area, which brings earlier buttons
    // back into view.
    MoveColumn(ColumnTop() + ScrollStep);
}

void LeftToolBar::ScrollDown()
{
    MoveColumn(ColumnTop() - ScrollStep);
}

void LeftToolBar::MoveColumn(int top)
{
    // The column may move up by at most ten steps and never below its rest.
    if (top > -201 && top <= 0)
        m_column->move(0, top);
    // A target outside the accepted range leaves the column where it is, but the scroll buttons
    // are refreshed either way.
    UpdateScrollButtons();
}

void LeftToolBar::UpdateScrollButtons()
{
    m_scrollUp->setEnabled(ColumnTop() < 0);
    // Scroll-up is enabled only while the column sits above its rest position. Scroll-down is
    // enabled while the column is at least as tall as the visible area.
    m_scrollDown->setEnabled(m_area->height() <= m_column->height());
}

void LeftToolBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new bar height changes how much of the column the area shows, so the buttons are checked
    // again.
    UpdateScrollButtons();
}
