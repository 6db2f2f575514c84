#include "gui/core/lefttoolbar.h"

#include "gui/core/busyanimation.h"
#include "gui/widgets/icons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {
struct ToolButtonText
{
    ToolKind Kind;
    const char *Caption;
    const char *Icon;
};

constexpr ToolButtonText Buttons[] = {
    {ToolKind::InternetTimer, QT_TRANSLATE_NOOP("LeftToolBar", "NetTimer"), "nettimer"},
    {ToolKind::HotWeb, QT_TRANSLATE_NOOP("LeftToolBar", "HotWeb"), "hotweb"},
    {ToolKind::DomainChecker, QT_TRANSLATE_NOOP("LeftToolBar", "DNC"), "dnc"},
    {ToolKind::TraceRoute, QT_TRANSLATE_NOOP("LeftToolBar", "Trace"), "trace"},
    {ToolKind::Ping, QT_TRANSLATE_NOOP("LeftToolBar", "Ping"), "ping"},
    {ToolKind::DateTime, QT_TRANSLATE_NOOP("LeftToolBar", "DateTime"), "datetime"},
    {ToolKind::NSLookup, QT_TRANSLATE_NOOP("LeftToolBar", "NSLookup"), "nslookup"},
    {ToolKind::Usage, QT_TRANSLATE_NOOP("LeftToolBar", "Usage"), "usage"},
};
} // namespace

LeftToolBar::LeftToolBar(QWidget *parent) : QWidget(parent)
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
    m_column->setFixedSize(52, ButtonSpacing * ToolCount);

    QFont small = font();
    small.setPointSizeF(qMin(small.pointSizeF(), 7.0));
    for (const ToolButtonText &b : Buttons) {
        auto *button = new QToolButton(m_column);
        button->setFont(small);
        button->setObjectName(QStringLiteral("ToolButton_") + QLatin1String(b.Caption));
        button->setText(tr(b.Caption));
        button->setIcon(TollbeamIcon(QLatin1String(b.Icon)));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIconSize(QSize(18, 18));
        button->setGeometry(0, int(b.Kind) * ButtonSpacing, 52, ButtonSpacing - 2);
        const ToolKind kind = b.Kind;
        connect(button, &QToolButton::clicked, this, [this, button, kind] {
            // The pressed state follows the tool's window, not the click.
            button->setChecked(!button->isChecked());
            Q_EMIT ToolRequested(kind);
        });
        m_buttons[size_t(b.Kind)] = button;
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

int LeftToolBar::ColumnTop() const
{
    return m_column->y();
}

void LeftToolBar::ScrollUp()
{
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
    UpdateScrollButtons();
}

void LeftToolBar::UpdateScrollButtons()
{
    m_scrollUp->setEnabled(ColumnTop() < 0);
    m_scrollDown->setEnabled(m_area->height() <= m_column->height());
}

void LeftToolBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UpdateScrollButtons();
}
