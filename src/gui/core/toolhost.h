#pragma once

#include "gui/core/toolregistry.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

// Hosts exactly one tool window inside a holder widget. The tools are those
// of a registry; their windows are created by factories registered per tool,
// and a tool without a factory is not offered. A tool window is borderless,
// fills the holder, is deleted when it closes and may refuse to close (by
// ignoring its close event).
class ToolHost : public QObject
{
    Q_OBJECT

public:
    using Factory = ToolFactory;

    ToolHost(const ToolRegistry &registry, QWidget *holder, QObject *parent = nullptr);

    const ToolRegistry &Registry() const { return m_registry; }
    void RegisterTool(ToolId id, Factory factory);
    bool IsAvailable(ToolId id) const;
    bool Exists(ToolId id) const;
    QWidget *Window(ToolId id) const;
    // The open tool, or an invalid id when none is open.
    ToolId OpenKind() const;

    // Opens the tool. Does nothing when it is open already; otherwise asks the
    // open tool to close first and gives up when it refuses. Returns true
    // when the tool's window exists afterwards.
    bool OpenTool(ToolId id);
    // Asks every open tool to close, in the reverse of the registry's order;
    // false at the first one that refuses.
    bool CloseAllTools();

Q_SIGNALS:
    // A tool is about to be created (toolbars follow the tool).
    void ToolOpening(ToolId id);
    // The set of open tools changed (opened or closed).
    void ToolsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Slot
    {
        Factory Make;
        QPointer<QWidget> Window;
    };
    // Null for a tool the registry does not list.
    const Slot *Find(ToolId id) const;

    const ToolRegistry &m_registry;
    QWidget *m_holder;
    std::vector<Slot> m_slots; // one per tool, in the registry's order
};
