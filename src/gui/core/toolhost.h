#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

// The eight tools that live, one at a time, inside the main window.
enum class ToolKind
{
    InternetTimer = 0,
    HotWeb,
    DomainChecker,
    TraceRoute,
    Ping,
    DateTime,
    NSLookup,
    Usage,
};
inline constexpr int ToolCount = 8;

// Hosts exactly one tool window inside a holder widget. Tool windows are
// created by factories registered per kind; a kind without a factory is not
// offered. A tool window is borderless, fills the holder, is deleted when it
// closes and may refuse to close (by ignoring its close event).
class ToolHost : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    explicit ToolHost(QWidget *holder, QObject *parent = nullptr);

    void RegisterTool(ToolKind kind, Factory factory);
    bool IsAvailable(ToolKind kind) const;
    bool Exists(ToolKind kind) const;
    QWidget *Window(ToolKind kind) const;
    // The open tool, or -1 when none is open.
    int OpenKind() const;

    // Opens the tool. Does nothing when it is open already; otherwise asks the
    // open tool to close first and gives up when it refuses. Returns true
    // when the tool's window exists afterwards.
    bool OpenTool(ToolKind kind);
    // Asks every open tool to close, the usage chart first and the Internet
    // Timer last; false at the first one that refuses.
    bool CloseAllTools();

    // The label shown in the caption bar while a tool is open.
    static QString ToolLabel(ToolKind kind);

Q_SIGNALS:
    // A tool is about to be created (toolbars follow the tool).
    void ToolOpening(ToolKind kind);
    // The set of open tools changed (opened or closed).
    void ToolsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_holder;
    std::array<Factory, ToolCount> m_factories;
    std::array<QPointer<QWidget>, ToolCount> m_windows;
};
