#include "gui/core/toolhost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>

ToolHost::ToolHost(QWidget *holder, QObject *parent) : QObject(parent), m_holder(holder)
{
    m_holder->installEventFilter(this);
}

void ToolHost::RegisterTool(ToolKind kind, Factory factory)
{
    m_factories[size_t(kind)] = std::move(factory);
}

bool ToolHost::IsAvailable(ToolKind kind) const
{
    return bool(m_factories[size_t(kind)]);
}

bool ToolHost::Exists(ToolKind kind) const
{
    return !m_windows[size_t(kind)].isNull();
}

QWidget *ToolHost::Window(ToolKind kind) const
{
    return m_windows[size_t(kind)].data();
}

int ToolHost::OpenKind() const
{
    for (int i = 0; i < ToolCount; ++i) {
        if (!m_windows[size_t(i)].isNull())
            return i;
    }
    return -1;
}

bool ToolHost::OpenTool(ToolKind kind)
{
    if (Exists(kind))
        return true;
    if (!IsAvailable(kind))
        return false;
    if (!CloseAllTools())
        return false;
    Q_EMIT ToolOpening(kind);
    QWidget *window = m_factories[size_t(kind)](m_holder);
    if (!window)
        return false;
    window->setParent(m_holder);
    window->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The holder is never smaller than the tool; it scrolls instead.
    m_holder->setMinimumSize(window->minimumSizeHint().expandedTo(window->minimumSize()));
    window->setGeometry(m_holder->rect());
    m_windows[size_t(kind)] = window;
    connect(window, &QObject::destroyed, this, [this] { Q_EMIT ToolsChanged(); });
    window->show();
    Q_EMIT ToolsChanged();
    return true;
}

bool ToolHost::CloseAllTools()
{
    static constexpr ToolKind order[] = {
        ToolKind::Usage,      ToolKind::NSLookup,      ToolKind::DateTime, ToolKind::Ping,
        ToolKind::TraceRoute, ToolKind::DomainChecker, ToolKind::HotWeb,   ToolKind::InternetTimer};
    for (ToolKind kind : order) {
        QPointer<QWidget> &window = m_windows[size_t(kind)];
        if (window.isNull())
            continue;
        if (!window->close())
            return false;
        // A closed tool deletes itself later; forget it now so the next tool
        // can be opened at once.
        QWidget *closed = window.data();
        window.clear();
        m_holder->setMinimumSize(0, 0);
        if (closed && !closed->testAttribute(Qt::WA_DeleteOnClose))
            closed->deleteLater();
        Q_EMIT ToolsChanged();
    }
    return true;
}

QString ToolHost::ToolLabel(ToolKind kind)
{
    switch (kind) {
    case ToolKind::InternetTimer:
        return QCoreApplication::translate("ToolHost", "Internet Timer");
    case ToolKind::HotWeb:
        return QCoreApplication::translate("ToolHost", "HotWeb");
    case ToolKind::DomainChecker:
        return QCoreApplication::translate("ToolHost", "D.N.C.");
    case ToolKind::TraceRoute:
        return QCoreApplication::translate("ToolHost", "Trace Route");
    case ToolKind::Ping:
        return QCoreApplication::translate("ToolHost", "Ping");
    case ToolKind::DateTime:
        return QCoreApplication::translate("ToolHost", "Date and Time");
    case ToolKind::NSLookup:
        return QCoreApplication::translate("ToolHost", "NSLookup");
    case ToolKind::Usage:
        return QCoreApplication::translate("ToolHost", "Usage");
    }
    return {};
}

bool ToolHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_holder && event->type() == QEvent::Resize) {
        for (const QPointer<QWidget> &window : m_windows) {
            if (!window.isNull())
                window->setGeometry(m_holder->rect());
        }
    }
    return QObject::eventFilter(watched, event);
}
