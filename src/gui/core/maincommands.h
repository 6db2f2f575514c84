#pragma once

#include "gui/core/toolcommands.h"
#include "gui/core/toolregistry.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// Every command of the main window as an action, with its caption, key and
// hint, and the menus and toolbars that show them: the window's own, one
// Utilities entry per tool of the registry, and each tool's own commands
// (ToolCommands, made by its descriptor). The main window connects its own
// actions; each tool connects its own.
class MainCommands : public QObject
{
    Q_OBJECT

public:
    MainCommands(const ToolRegistry &tools, QWidget *owner);
    ~MainCommands() override;

    // Menus in menu-bar order, the tools' own among them; built into the
    // given bar.
    void BuildMenuBar(QMenuBar *bar);

    QToolBar *ToolbarMain() const { return m_toolbarMain; }
    QToolBar *ToolbarSup() const { return m_toolbarSup; }
    QToolBar *ToolbarRight() const { return m_toolbarRight; }
    // The tools' own toolbars, in the registry's order.
    QList<QToolBar *> ToolToolbars() const;
    QWidget *ProviderPanel() const { return m_providerPanel; }

    // The tool's entry in the Utilities menu; null for a tool not listed.
    QAction *OpenAction(ToolId id) const;

    // File
    QAction *Connect, *Disconnect, *Exit;
    // Edit
    QAction *EditProvider, *EditUsers, *EditTariffs, *EditAlarms, *Settings, *NewDialup;
    // View
    QAction *SmallMode, *ViewTitleBar, *ViewMainToolbar, *ViewStatusBar, *ViewQuickBar;
    // Help and the right toolbar
    QAction *HowToUse, *CustomerSupport, *OtherApplications, *About, *WebSite, *Mail;
    // Connect and Disconnect as shown on the provider toolbar.
    QAction *SupConnect, *SupDisconnect, *SupSettings;
    // The arrow beside the provider name that drops the dial-up list.
    QAction *DialUpList;

    // Shows the menus and items of the open tool (none: an invalid id) and
    // hides every other tool's.
    void ShowToolItems(ToolId open);
    // The toolbars of a tool that is opening: the connection or the
    // provider bar, and its own.
    void ShowToolbarsOf(ToolId opening);

private:
    friend class ToolCommands;

    QAction *Make(const QString &caption, const char *objectName, const QString &icon = {},
                  const QString &hint = {});
    QToolBar *MakeBar(const char *objectName);
    void BuildToolbars();

    const ToolRegistry &m_registry;
    QWidget *m_owner;
    std::vector<QAction *> m_openTool; // the Utilities entries, in the registry's order
    std::vector<std::unique_ptr<ToolCommands>> m_tools; // likewise
    QMenuBar *m_menuBar = nullptr;
    QMenu *m_fileMenu = nullptr;
    QAction *m_fileToolsEnd = nullptr; // the tools' File items go above it
    QMenu *m_viewMenu = nullptr;
    QToolBar *m_toolbarMain = nullptr;
    QToolBar *m_toolbarSup = nullptr;
    QToolBar *m_toolbarRight = nullptr;
    QWidget *m_providerPanel = nullptr;
};
