/*
 * Hosts tool windows inside a holder widget; OpenTool keeps at most one open by closing the others
 * first. Each registry entry has a slot, indexed as the registry indexes it, holding the factory
 * registered for the tool and a QPointer to its window that nulls when the window is deleted. A
 * new window is embedded frameless, filling the holder, and the event filter keeps open windows
 * sized to the holder as it resizes. ToolsChanged is emitted on opening, on each close and when a
 * window is destroyed.
 */
#include "gui/core/toolhost.h"

#include <QEvent>
#include <QResizeEvent>

ToolHost::ToolHost(const ToolRegistry &registry, QWidget *holder, QObject *parent)
    : QObject(parent), m_registry(registry), m_holder(holder), m_slots(size_t(registry.Count()))
{
    m_holder->installEventFilter(this);
}

const ToolHost::Slot *ToolHost::Find(ToolId id) const
{
    const int index = m_registry.IndexOf(id);
    // An unknown id gives null, which the checks below turn into false or null.
    return index < 0 ? nullptr : &m_slots[size_t(index)];
}

void ToolHost::RegisterTool(ToolId id, Factory factory)
{
    const int index = m_registry.IndexOf(id);
    Q_ASSERT_X(index >= 0, "ToolHost::RegisterTool", "a tool the registry does not list");
    if (index >= 0)
        m_slots[size_t(index)].Make = std::move(factory);
}

bool ToolHost::IsAvailable(ToolId id) const
{
    const Slot *slot = Find(id);
    // Available means a factory has been registered for the tool.
    return slot && slot->Make;
}

bool ToolHost::Exists(ToolId id) const
{
    const Slot *slot = Find(id);
    return slot && !slot->Window.isNull();
}

QWidget *ToolHost::Window(ToolId id) const
{
    const Slot *slot = Find(id);
    return slot ? slot->Window.data() : nullptr;
}

ToolId ToolHost::OpenKind() const
{
    // The first slot in registry order with a live window wins; an empty ToolId means none is
    // open.
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_slots[i].Window.isNull())
            return m_registry.At(int(i)).Id;
    }
    return {};
}

bool ToolHost::OpenTool(ToolId id)
{
    // An open tool counts as success and is not rebuilt.
    if (Exists(id))
        return true;
    if (!IsAvailable(id))
        return false;
    // A tool that refuses to close stops the opening, though tools closed before it stay closed.
    if (!CloseAllTools())
        return false;
    Q_EMIT ToolOpening(id);
    const size_t index = size_t(m_registry.IndexOf(id));
    // A null from the factory returns false with the other tools already closed.
    QWidget *window = m_slots[index].Make(m_holder);
    if (!window)
        return false;
    window->setParent(m_holder);
    window->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The holder is never smaller than the tool; it scrolls instead.
    m_holder->setMinimumSize(window->minimumSizeHint().expandedTo(window->minimumSize()));
    window->setGeometry(m_holder->rect());
    m_slots[index].Window = window;
    // A tool that closes itself is reported through its destruction.
    connect(window, &QObject::destroyed, this, [this] { Q_EMIT ToolsChanged(); });
    window->show();
    Q_EMIT ToolsChanged();
    return true;
}

bool ToolHost::CloseAllTools()
{
    // Closes in reverse registry order and stops at the first refusal, leaving that tool and any
    // earlier slots open.
    for (auto slot = m_slots.rbegin(); slot != m_slots.rend(); ++slot) {
        QPointer<QWidget> &window = slot->Window;
        if (window.isNull())
            continue;
        if (!window->close())
            return false;
        // A closed tool deletes itself later; forget it now so the next tool
        // can be opened at once.
        QWidget *closed = window.data();
        window.clear();
        // Lets the holder shrink again once no tool sets its minimum.
        m_holder->setMinimumSize(0, 0);
        if (closed && !closed->testAttribute(Qt::WA_DeleteOnClose))
            closed->deleteLater();
        Q_EMIT ToolsChanged();
    }
    return true;
}

bool ToolHost::eventFilter(QObject *watched, QEvent *event)
{
    // Only the holder's own resizes matter; each live window is made to fill it again.
    if (watched == m_holder && event->type() == QEvent::Resize) {
        for (const Slot &slot : m_slots) {
            if (!slot.Window.isNull())
                slot.Window->setGeometry(m_holder->rect());
        }
    }
    return QObject::eventFilter(watched, event);
}
