/*
 * Lets one tool place its commands in the main window through MainCommands' own menu bar, File and
 * View menus, owner widget and toolbar maker. Every menu and shared-menu item added is recorded in
 * m_items so that ShowItems can show or hide them together. The tool's toolbar is kept apart and
 * starts hidden.
 */
#include "gui/core/toolcommands.h"

#include "gui/core/maincommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

QAction *ToolCommands::Make(const QString &caption, const char *objectName, const QString &icon,
                            const QString &hint)
{
    return m_main.Make(caption, objectName, icon, hint);
}

QMenu *ToolCommands::AddMenu(const QString &title, const char *objectName)
{
    QMenu *menu = m_main.m_menuBar->addMenu(title);
    menu->setObjectName(QLatin1String(objectName));
    // Recording the menu's action means hiding it hides the whole menu in the bar.
    m_items.append(menu->menuAction());
    return menu;
}

QToolBar *ToolCommands::AddToolbar(const char *objectName)
{
    Q_ASSERT_X(!m_toolbar, "ToolCommands::AddToolbar", "one toolbar per tool");
    m_toolbar = m_main.MakeBar(objectName);
    // The toolbar starts hidden and ShowItems never touches it.
    m_toolbar->hide();
    return m_toolbar;
}

void ToolCommands::AddToMenu(SharedMenu menu, const QList<QAction *> &actions)
{
    for (QAction *a : actions) {
        if (menu == SharedMenu::File) {
            // Each item is inserted just above the m_fileToolsEnd marker, so File items keep the
            // order in which they were added.
            m_main.m_fileMenu->insertAction(m_main.m_fileToolsEnd, a);
            ++m_fileItems;
        } else {
            m_main.m_viewMenu->addAction(a);
        }
        m_items.append(a);
    }
}

void ToolCommands::AddSeparator(SharedMenu menu)
{
    // The separator is owned by the main window's owner, like the sub-menus below.
    auto *separator = new QAction(m_main.m_owner);
    separator->setSeparator(true);
    AddToMenu(menu, {separator});
}

QMenu *ToolCommands::AddSubMenu(SharedMenu menu, const QString &title, const char *objectName)
{
    auto *sub = new QMenu(title, m_main.m_owner);
    sub->setObjectName(QLatin1String(objectName));
    // The sub-menu's own action is what is inserted and recorded, so showing or hiding that action
    // covers the whole sub-menu.
    AddToMenu(menu, {sub->menuAction()});
    return sub;
}

QAction *ToolCommands::OpenAction(ToolId id) const
{
    return m_main.OpenAction(id);
}

void ToolCommands::ShowItems(bool open)
{
    for (QAction *a : m_items)
        a->setVisible(open);
}
