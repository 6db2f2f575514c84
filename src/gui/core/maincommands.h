#pragma once

#include "gui/core/toolhost.h"

#include <QObject>

#include <array>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// Every command of the main window as an action, with its caption, key and
// hint, and the menus and toolbars that show them. The main window connects
// the actions; the owners of HotWeb and the domain checker connect theirs.
class MainCommands : public QObject
{
    Q_OBJECT

public:
    explicit MainCommands(QWidget *owner);

    // Menus in menu-bar order; built into the given bar.
    void BuildMenuBar(QMenuBar *bar);

    QToolBar *ToolbarMain() const { return m_toolbarMain; }
    QToolBar *ToolbarSup() const { return m_toolbarSup; }
    QToolBar *ToolbarHotWeb() const { return m_toolbarHotWeb; }
    QToolBar *ToolbarDNC() const { return m_toolbarDNC; }
    QToolBar *ToolbarRight() const { return m_toolbarRight; }
    QWidget *ProviderPanel() const { return m_providerPanel; }

    QMenu *TimerMenu() const { return m_timerMenu; }
    QMenu *FoldersMenu() const { return m_foldersMenu; }
    QMenu *BookmarksMenu() const { return m_bookmarksMenu; }
    QMenu *SortBookmarksMenu() const { return m_sortMenu; }

    // File
    QAction *NewHotWeb, *OpenHotWeb, *SaveHotWeb, *SaveHotWebAs;
    QAction *ImportExplorer, *ImportNetscape, *ImportOpera;
    QAction *NewDnc, *OpenDnc, *SaveDnc, *SaveDncAs;
    QAction *Connect, *Disconnect, *Exit;
    // Edit
    QAction *EditProvider, *EditUsers, *EditTariffs, *EditAlarms, *Settings, *NewDialup;
    // View
    QAction *SmallMode, *ViewTitleBar, *ViewMainToolbar, *ViewStatusBar, *ViewQuickBar;
    QAction *SortByTitle, *SortByDate, *SortByRating, *SortByUrl;
    QAction *ShowBookmarkDetails, *ShowRating, *ShowTitleColumn, *ShowUrlColumn;
    // Utilities
    std::array<QAction *, ToolCount> OpenTool{};
    // Timer
    QAction *ExportLog, *PrintLog, *DeleteAllLog, *DeleteLog, *EditLogEntry;
    // Folders and Bookmarks
    QAction *AddFolder, *AddSubFolder, *RenameFolder, *DeleteFolder, *FolderIcon;
    QAction *AddBookmark, *EditBookmark, *DeleteBookmarks, *ChangeBookmarkIcon;
    QAction *OpenInFirefox, *OpenInChromium, *OpenInOpera, *GetUrlFromBrowser;
    // Domain checker toolbar
    QAction *DncSelectAll, *DncUnselectAll, *DncCheckSelected, *DncCheckAll, *DncStop,
        *DncDeleteSelected, *DncClearAll;
    // Help and the right toolbar
    QAction *HowToUse, *CustomerSupport, *OtherApplications, *About, *WebSite, *Mail;
    // Connect and Disconnect as shown on the provider toolbar.
    QAction *SupConnect, *SupDisconnect, *SupSettings;
    // The arrow beside the provider name that drops the dial-up list.
    QAction *DialUpList;

    // Hides or shows the items that only make sense while a tool is open.
    void ShowToolItems(bool internetTimer, bool hotWeb, bool domainChecker);

private:
    QAction *Make(const QString &caption, const char *objectName, const QString &icon = {},
                  const QString &hint = {});
    void BuildToolbars(QWidget *owner);

    QWidget *m_owner;
    QMenu *m_timerMenu = nullptr;
    QMenu *m_foldersMenu = nullptr;
    QMenu *m_bookmarksMenu = nullptr;
    QMenu *m_sortMenu = nullptr;
    QAction *m_sortMenuAction = nullptr;
    QAction *m_importSeparator = nullptr;
    QAction *m_dncSeparator = nullptr;
    QToolBar *m_toolbarMain = nullptr;
    QToolBar *m_toolbarSup = nullptr;
    QToolBar *m_toolbarHotWeb = nullptr;
    QToolBar *m_toolbarDNC = nullptr;
    QToolBar *m_toolbarRight = nullptr;
    QWidget *m_providerPanel = nullptr;
};
