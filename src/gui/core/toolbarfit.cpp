#include "gui/core/toolbarfit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

// The width the shown bars ask for, measured now rather than when their
// layouts next run.
int WidthOf(const QList<QToolBar *> &bars)
{
    int width = 0;
    for (QToolBar *bar : bars) {
        if (bar->isHidden())
            continue;
        bar->layout()->invalidate();
        width += bar->layout()->sizeHint().width();
    }
    return width;
}

void SetStyle(const QList<QToolBar *> &bars, Qt::ToolButtonStyle style)
{
    for (QToolBar *bar : bars)
        bar->setToolButtonStyle(style);
}

} // namespace

ToolbarFit::ToolbarFit(ToolbarRows rows, QList<QToolBar *> flexible, QList<QToolBar *> fixed,
                       QList<QToolBar *> wrapping)
    : QObject(rows.Panel), m_rows(rows), m_panel(rows.Panel), m_flexible(std::move(flexible)),
      m_fixed(std::move(fixed)), m_wrapping(std::move(wrapping))
{
    m_panel->installEventFilter(this);
    for (QToolBar *bar : m_flexible + m_fixed)
        bar->installEventFilter(this);
    for (QToolBar *bar : m_fixed) {
        for (QToolButton *button : bar->findChildren<QToolButton *>()) {
            if (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
                m_fixedCaptions.append(button);
        }
    }
    for (QToolBar *bar : m_wrapping)
        m_homeIndex.append(m_rows.First->indexOf(bar));
    m_panel->setFixedHeight(m_rows.RowHeight);
}

bool ToolbarFit::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == m_panel && type == QEvent::Resize) ||
        (watched != m_panel && (type == QEvent::Show || type == QEvent::Hide)))
        Refit();
    // A bar whose actions come, go or change (shown, hidden, renamed) asks
    // for other room; once the change is complete, not at every step of it.
    if (watched != m_panel &&
        (type == QEvent::ActionAdded || type == QEvent::ActionRemoved ||
         type == QEvent::ActionChanged) &&
        !m_refitPending) {
        m_refitPending = true;
        QTimer::singleShot(0, this, [this] {
            m_refitPending = false;
            Refit();
        });
    }
    return QObject::eventFilter(watched, event);
}

bool ToolbarFit::FitFirstRow(const QList<QToolBar *> &flexible)
{
    const auto room = [this] { return m_panel->contentsRect().width() - WidthOf(m_fixed); };
    SetStyle(flexible, Qt::ToolButtonTextBesideIcon);
    for (QToolButton *button : m_fixedCaptions)
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (WidthOf(flexible) <= room())
        return true;
    SetStyle(flexible, Qt::ToolButtonIconOnly);
    if (WidthOf(flexible) <= room())
        return true;
    // Still too narrow: the fixed bars' captions go too.
    for (QToolButton *button : m_fixedCaptions)
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return WidthOf(flexible) <= room();
}

// Every wrapping bar back to its place on the first row; the bars share the
// panel as parent, so moving one between rows never hides it.
void ToolbarFit::Unwrap()
{
    for (QToolBar *bar : m_wrapping)
        m_rows.Second->removeWidget(bar);
    for (qsizetype i = 0; i < m_wrapping.size(); ++i) {
        if (m_rows.First->indexOf(m_wrapping[i]) < 0)
            m_rows.First->insertWidget(m_homeIndex[i], m_wrapping[i]);
    }
}

void ToolbarFit::Wrap()
{
    int at = 0;
    for (QToolBar *bar : m_wrapping) {
        m_rows.First->removeWidget(bar);
        m_rows.Second->insertWidget(at++, bar);
    }
}

void ToolbarFit::Refit()
{
    if (m_refitting || !m_panel)
        return;
    m_refitting = true;
    Unwrap();
    int rows = 1;
    bool wrappingShown = false;
    for (QToolBar *bar : m_wrapping)
        wrappingShown = wrappingShown || !bar->isHidden();
    if (!FitFirstRow(m_flexible) && wrappingShown) {
        QList<QToolBar *> staying = m_flexible;
        for (QToolBar *bar : m_wrapping)
            staying.removeAll(bar);
        Wrap();
        FitFirstRow(staying);
        SetStyle(m_wrapping, Qt::ToolButtonTextBesideIcon);
        if (WidthOf(m_wrapping) > m_panel->contentsRect().width())
            SetStyle(m_wrapping, Qt::ToolButtonIconOnly);
        rows = 2;
    }
    m_rowsInUse = rows;
    m_panel->setFixedHeight(m_rows.RowHeight * rows);
    // The rows' layouts keep the bars' sizes from before the change of style
    // until told; without this a bar is laid out at its old width and folds.
    for (QToolBar *bar : m_flexible + m_fixed)
        bar->updateGeometry();
    for (QBoxLayout *row : {m_rows.First, m_rows.Second})
        row->invalidate();
    if (QLayout *layout = m_panel->layout()) {
        layout->invalidate();
        layout->activate();
    }
    m_refitting = false;
}
