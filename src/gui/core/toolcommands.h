#pragma once

#include "gui/core/toolregistry.h"

#include <QList>
#include <QString>

class MainCommands;
class QAction;
class QMenu;
class QToolBar;

// The commands one tool adds to the main window: actions of its own, menus
// of its own in the menu bar (before Help), a toolbar of its own and items in
// the main window's File and View menus. Its menus and items show only while
// the tool is open; its toolbar from the moment the tool opens.
class ToolCommands
{
public:
    // The main window's menus a tool adds items to.
    enum class SharedMenu
    {
        File, // above the connect commands
        View, // at the end
    };

    explicit ToolCommands(MainCommands &main) : m_main(main) {}

    // An action of the main window: its keys work wherever the focus is.
    QAction *Make(const QString &caption, const char *objectName, const QString &icon = {},
                  const QString &hint = {});
    QMenu *AddMenu(const QString &title, const char *objectName);
    QToolBar *AddToolbar(const char *objectName);
    void AddToMenu(SharedMenu menu, const QList<QAction *> &actions);
    void AddSeparator(SharedMenu menu);
    QMenu *AddSubMenu(SharedMenu menu, const QString &title, const char *objectName);
    // Any tool's entry of the Utilities menu; null for a tool not listed.
    QAction *OpenAction(ToolId id) const;

    QToolBar *Toolbar() const { return m_toolbar; }
    bool HasFileItems() const { return m_fileItems > 0; }
    // Shows or hides its menus and items in the main window's menus.
    void ShowItems(bool open);

private:
    MainCommands &m_main;
    QList<QAction *> m_items; // its menus' and shared menu items' actions
    int m_fileItems = 0;
    QToolBar *m_toolbar = nullptr;
};
