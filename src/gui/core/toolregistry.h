#pragma once

#include <QKeySequence>
#include <QLatin1String>
#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TMainForm;
class ToolCommands;

// Names one tool of the main window. Each tool declares its id in its own
// header, in namespace ToolKind (ToolKind::Ping); the id is also the stem of
// its Utilities action's object name ("Open" + id).
class ToolId
{
public:
    constexpr ToolId() = default;
    constexpr explicit ToolId(const char *name) : m_name(name) {}

    QLatin1String Name() const { return QLatin1String(m_name ? m_name : ""); }
    bool IsValid() const { return m_name && *m_name; }
    friend bool operator==(ToolId a, ToolId b) { return a.Name() == b.Name(); }

private:
    const char *m_name = nullptr;
};
Q_DECLARE_METATYPE(ToolId)

// Makes a tool's window inside the given parent; null when it did not open.
using ToolFactory = std::function<QWidget *(QWidget *parent)>;

// Everything the main window knows of one tool. The window lists it (left
// bar button, Utilities entry with its key), shows its label in the caption
// bar and its help topic under "How to use", and gives it commands of its own
// that show only while it is open. Its window comes from the factory that
// Install makes; until a tool is installed it is listed but not offered.
struct ToolDescriptor
{
    ToolDescriptor(ToolId id, const char *buttonText, QString menuText, QString label, QString icon,
                   QKeySequence key, QString helpTopic = {});

    ToolId Id;
    // Under the left bar button's icon, translated there (context
    // "LeftToolBar"); the button's object name is "ToolButton_" + it.
    const char *ButtonText;
    QString MenuText; // its entry in the Utilities menu
    QString Label;    // the caption bar while it is open
    QString Icon;
    QKeySequence Key;
    QString HelpTopic; // "How to use Tollbeam" while it is open; empty: the welcome page
    // Shows the connection toolbar while it is open instead of the provider bar.
    bool ConnectionToolbar = false;
    // Makes the tool's own actions, menus and toolbar (optional).
    std::function<void(ToolCommands &commands)> AddCommands;
    // Makes the factory of the tool's window once the main window and the
    // commands above exist; things that live as long as the window are made
    // here too.
    std::function<ToolFactory(TMainForm &window)> Install;

    // Install from a function that makes the window:
    // QWidget *create(TMainForm &window, QWidget *parent).
    template <typename Create> void SetWindow(Create create)
    {
        Install = [create](TMainForm &window) -> ToolFactory {
            return
                [&window, create](QWidget *parent) -> QWidget * { return create(window, parent); };
        };
    }
    // AddCommands and Install for a tool whose commands are a struct of its
    // own: add(ToolCommands &, Commands &) fills it, and
    // create(TMainForm &window, const Commands &, QWidget *parent) makes the
    // window that the commands drive.
    template <typename Commands, typename Add, typename Create>
    void SetCommandsAndWindow(Add add, Create create)
    {
        auto commands = std::make_shared<Commands>();
        AddCommands = [commands, add](ToolCommands &tool) { add(tool, *commands); };
        SetWindow([commands, create](TMainForm &window, QWidget *parent) {
            return create(window, *commands, parent);
        });
    }
};

// Makes one tool's descriptor. A main window calls each maker once, so state
// the descriptor's functions share (its commands) belongs to that window.
using ToolMaker = ToolDescriptor (*)();

// The tools of one main window, in the order of the left bar and the
// Utilities menu; they are asked to close in the reverse order. The first is
// the one the window opens at its first show.
class ToolRegistry
{
public:
    explicit ToolRegistry(const std::vector<ToolMaker> &makers);

    int Count() const { return int(m_tools.size()); }
    const ToolDescriptor &At(int index) const { return m_tools[size_t(index)]; }
    // The tool's place in the order, or -1 for a tool not listed.
    int IndexOf(ToolId id) const;
    // Null for a tool not listed.
    const ToolDescriptor *Find(ToolId id) const;

    auto begin() const { return m_tools.begin(); }
    auto end() const { return m_tools.end(); }

private:
    std::vector<ToolDescriptor> m_tools;
};
