#include "gui/core/maincommands.h"

#include "gui/widgets/icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

MainCommands::MainCommands(QWidget *owner) : QObject(owner), m_owner(owner)
{
    // File
    NewHotWeb =
        Make(tr("New HotWeb file"), "NewHotWebFile", QStringLiteral("new"), tr("Clear all"));
    OpenHotWeb = Make(tr("Open HotWeb file"), "OpenHotWebFile", QStringLiteral("open"));
    OpenHotWeb->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveHotWeb = Make(tr("Save HotWeb file"), "SaveHotWebFile", QStringLiteral("save"));
    SaveHotWeb->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveHotWebAs = Make(tr("Save HotWeb as..."), "SaveHotWebAs", QStringLiteral("saveas"),
                        tr("Save as a different HotWeb file"));
    ImportExplorer = Make(tr("Import from Explorer"), "ImportExplorer");
    ImportNetscape = Make(tr("Import from Netscape"), "ImportNetscape");
    ImportOpera = Make(tr("Import from Opera"), "ImportOpera");
    NewDnc = Make(tr("New DNC file"), "NewDncFile", QStringLiteral("new"));
    OpenDnc = Make(tr("Open DNC file"), "OpenDncFile", QStringLiteral("open"));
    OpenDnc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveDnc = Make(tr("Save DNC file"), "SaveDncFile", QStringLiteral("save"));
    SaveDnc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveDncAs = Make(tr("Save DNC as ..."), "SaveDncAs", QStringLiteral("saveas"));
    Connect = Make(tr("Connect to the Internet"), "ConnectToInternet", QStringLiteral("connect"));
    Connect->setShortcut(QKeySequence(Qt::Key_F2));
    Connect->setIconText(tr("Connect"));
    Disconnect = Make(tr("Disconnect from the Internet"), "DisconnectFromInternet",
                      QStringLiteral("disconnect"));
    Disconnect->setShortcut(QKeySequence(Qt::Key_F3));
    Disconnect->setIconText(tr("Disconnect"));
    Disconnect->setEnabled(false);
    Exit = Make(tr("Exit"), "Exit");
    Exit->setMenuRole(QAction::QuitRole);

    // Edit
    EditProvider =
        Make(tr("Edit provider details"), "EditProviderDetails", QStringLiteral("provider"));
    EditProvider->setIconText(tr("Provider details"));
    EditUsers = Make(tr("Tollbeam Users"), "EditUsers", QStringLiteral("users"));
    EditUsers->setIconText(tr("Users"));
    EditTariffs = Make(tr("Tariffs"), "EditTariffs", QStringLiteral("tariffs"));
    EditAlarms = Make(tr("Alarms and alerts"), "EditAlarms", QStringLiteral("alarms"));
    EditAlarms->setIconText(tr("Alarms"));
    Settings = Make(tr("Settings"), "Settings", QStringLiteral("settings"));
    Settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    NewDialup =
        Make(tr("Create a new dialup connection"), "NewDialup", QStringLiteral("newdialup"));
    NewDialup->setIconText(tr("New dialup"));

    // View
    SmallMode = Make(tr("Switch to small mode"), "SwitchToSmallMode", QStringLiteral("small"));
    SmallMode->setShortcut(QKeySequence(Qt::Key_F12));
    SmallMode->setIconText(tr("Small"));
    ViewTitleBar = Make(tr("Main title bar"), "ViewTitleBar");
    ViewMainToolbar = Make(tr("Main toolbar"), "ViewMainToolbar");
    ViewStatusBar = Make(tr("Status bar"), "ViewStatusBar");
    ViewQuickBar = Make(tr("Utilities quick bar"), "ViewQuickBar");
    for (QAction *a : {ViewTitleBar, ViewMainToolbar, ViewStatusBar, ViewQuickBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    SortByTitle = Make(tr("Title of web site"), "SortByTitle");
    SortByDate = Make(tr("Creation date"), "SortByDate");
    SortByRating = Make(tr("Rating"), "SortByRating");
    SortByUrl = Make(tr("URL address"), "SortByUrl");
    for (QAction *a : {SortByTitle, SortByDate, SortByRating, SortByUrl})
        a->setCheckable(true);
    SortByTitle->setChecked(true);
    ShowBookmarkDetails = Make(tr("Show bookmark details"), "ShowBookmarkDetails");
    ShowRating = Make(tr("Show Rating against bookmark"), "ShowRating");
    ShowTitleColumn = Make(tr("Show Title column"), "ShowTitleColumn");
    ShowUrlColumn = Make(tr("Show URL column"), "ShowUrlColumn");
    for (QAction *a : {ShowBookmarkDetails, ShowRating, ShowTitleColumn, ShowUrlColumn})
        a->setCheckable(true);

    // Utilities
    struct ToolItem
    {
        ToolKind Kind;
        QString Caption;
        const char *Name;
        const char *Icon;
        Qt::Key Key;
    };
    const ToolItem tools[] = {
        {ToolKind::InternetTimer, tr("Internet Timer"), "OpenInternetTimer", "nettimer",
         Qt::Key_F5},
        {ToolKind::HotWeb, tr("Hot Web"), "OpenHotWeb", "hotweb", Qt::Key_F6},
        {ToolKind::DomainChecker, tr("Domain Name Checker"), "OpenDomainChecker", "dnc",
         Qt::Key_F7},
        {ToolKind::TraceRoute, tr("Trace route"), "OpenTraceRoute", "trace", Qt::Key_F8},
        {ToolKind::Ping, tr("Ping"), "OpenPing", "ping", Qt::Key_F9},
        {ToolKind::DateTime, tr("Atomic date and time"), "OpenDateTime", "datetime", Qt::Key_F10},
        {ToolKind::NSLookup, tr("NS Lookup"), "OpenNSLookup", "nslookup", Qt::Key_F11},
        {ToolKind::Usage, tr("Usage chart"), "OpenUsage", "usage", Qt::Key_unknown},
    };
    for (const ToolItem &t : tools) {
        QAction *a = Make(t.Caption, t.Name, QLatin1String(t.Icon));
        if (t.Key != Qt::Key_unknown)
            a->setShortcut(QKeySequence(t.Key));
        OpenTool[size_t(t.Kind)] = a;
    }

    // Timer
    ExportLog = Make(tr("Export log to ..."), "ExportLog");
    PrintLog = Make(tr("Print log"), "PrintLog");
    DeleteAllLog = Make(tr("Delete all"), "DeleteAllLog");
    DeleteLog = Make(tr("Delete"), "DeleteLog");
    EditLogEntry = Make(tr("Edit entry"), "EditLogEntry");
    for (QAction *a : {DeleteAllLog, DeleteLog, EditLogEntry})
        a->setEnabled(false);

    // Folders and Bookmarks
    AddFolder = Make(tr("Add a folder"), "AddFolder", QStringLiteral("new"));
    AddFolder->setIconText(tr("New folder"));
    AddSubFolder = Make(tr("Add a new sub folder"), "AddSubFolder", QStringLiteral("new"));
    AddSubFolder->setIconText(tr("New subfolder"));
    RenameFolder = Make(tr("Rename the selected folder"), "RenameFolder");
    DeleteFolder = Make(tr("Delete the selected folder"), "DeleteFolder", QStringLiteral("delete"));
    DeleteFolder->setIconText(tr("Delete folder"));
    FolderIcon =
        Make(tr("Set selected folders icon and importance"), "FolderIcon", QStringLiteral("icon"));
    AddBookmark = Make(tr("Add a new bookmark"), "AddBookmark");
    EditBookmark = Make(tr("Edit the selected bookmark"), "EditBookmark");
    DeleteBookmarks = Make(tr("Delete the selected bookmarks"), "DeleteBookmarks",
                           QStringLiteral("delete"), tr("Delete Bookmark"));
    DeleteBookmarks->setIconText(tr("Delete url"));
    ChangeBookmarkIcon =
        Make(tr("Change bookmarks icon"), "ChangeBookmarkIcon", QStringLiteral("icon"));
    ChangeBookmarkIcon->setIconText(tr("Change icon"));
    OpenInFirefox = Make(tr("Open bookmark with Firefox"), "OpenInFirefox");
    OpenInFirefox->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    OpenInChromium = Make(tr("Open bookmark with Chromium"), "OpenInChromium");
    OpenInOpera = Make(tr("Open bookmark with Opera"), "OpenInOpera");
    GetUrlFromBrowser = Make(tr("Get URL from Browser"), "GetUrlFromBrowser",
                             QStringLiteral("get-url"), tr("Add a new bookmark"));
    GetUrlFromBrowser->setIconText(tr("New url"));

    // Domain checker
    DncSelectAll =
        Make(tr("Select all"), "DncSelectAll", QStringLiteral("select-all"), tr("Ticks all names"));
    DncUnselectAll = Make(tr("unselect all"), "DncUnselectAll", QStringLiteral("unselect-all"),
                          tr("unticks all names"));
    DncCheckSelected = Make(tr("Check selected"), "DncCheckSelected", QStringLiteral("check"),
                            tr("Go and check ticked names"));
    DncCheckAll = Make(tr("Check all"), "DncCheckAll", QStringLiteral("check-all"),
                       tr("Go and check all names"));
    DncStop = Make(tr("Stop"), "DncStop", QStringLiteral("stop"), tr("Stop the Lookup"));
    DncDeleteSelected = Make(tr("Delete selected"), "DncDeleteSelected", QStringLiteral("delete"),
                             tr("Delete all ticked names"));
    DncClearAll =
        Make(tr("Clear all"), "DncClearAll", QStringLiteral("clear"), tr("Delete everything"));

    // Help and the right toolbar
    HowToUse = Make(tr("How to use Tollbeam"), "HowToUse", QStringLiteral("help"));
    HowToUse->setShortcut(QKeySequence(Qt::Key_F1));
    CustomerSupport = Make(tr("Customer Support"), "CustomerSupport");
    OtherApplications = Make(tr("Other Velmora Applications"), "OtherApplications");
    About = Make(tr("About Tollbeam"), "AboutTollbeam", QStringLiteral("tollbeam"));
    About->setMenuRole(QAction::AboutRole);
    WebSite = Make(tr("Velmora website"), "WebSite", QStringLiteral("website"),
                   tr("Go to Velmora website"));
    Mail = Make(tr("Send an e-mail"), "Mail", QStringLiteral("mail"), tr("Send Velmora an email"));

    SupConnect =
        Make(tr("Connect"), "SupConnect", QStringLiteral("connect"), tr("Connect to the Internet"));
    SupDisconnect = Make(tr("Disconnect"), "SupDisconnect", QStringLiteral("disconnect"),
                         tr("Disconnect from the Internet"));
    SupDisconnect->setEnabled(false);
    SupSettings = Make(tr("Settings"), "SupSettings", QStringLiteral("settings"));
    DialUpList =
        Make(tr("Choose a dial-up connection"), "MMGradButton1", QStringLiteral("arrow-down"));

    BuildToolbars(owner);
}

QAction *MainCommands::Make(const QString &caption, const char *objectName, const QString &icon,
                            const QString &hint)
{
    auto *a = new QAction(caption, m_owner);
    a->setObjectName(QLatin1String(objectName));
    if (!icon.isEmpty())
        a->setIcon(TollbeamIcon(icon));
    const QString tip = hint.isEmpty() ? caption : hint;
    a->setToolTip(tip);
    a->setStatusTip(tip);
    // Keys work wherever the focus is inside the main window.
    a->setShortcutContext(Qt::WindowShortcut);
    m_owner->addAction(a);
    return a;
}

void MainCommands::BuildMenuBar(QMenuBar *bar)
{
    bar->setObjectName(QStringLiteral("TBToolbar1"));

    QMenu *file = bar->addMenu(tr("&File"));
    file->addActions({NewHotWeb, OpenHotWeb, SaveHotWeb, SaveHotWebAs});
    m_importSeparator = file->addSeparator();
    file->addActions({ImportExplorer, ImportNetscape, ImportOpera});
    file->addActions({NewDnc, OpenDnc, SaveDnc, SaveDncAs});
    m_dncSeparator = file->addSeparator();
    file->addActions({Connect, Disconnect});
    file->addSeparator();
    file->addAction(Exit);

    QMenu *edit = bar->addMenu(tr("&Edit"));
    edit->addActions({EditProvider, EditUsers, EditTariffs, EditAlarms});
    edit->addSeparator();
    edit->addAction(Settings);
    edit->addSeparator();
    edit->addAction(NewDialup);

    QMenu *view = bar->addMenu(tr("&View"));
    view->addAction(SmallMode);
    view->addSeparator();
    view->addActions({ViewTitleBar, ViewMainToolbar, ViewStatusBar, ViewQuickBar});
    m_sortMenu = new QMenu(tr("Sort bookmarks by"), view);
    m_sortMenu->addActions({SortByTitle, SortByDate, SortByRating, SortByUrl});
    m_sortMenuAction = view->addMenu(m_sortMenu);
    view->addActions({ShowBookmarkDetails, ShowRating, ShowTitleColumn, ShowUrlColumn});

    QMenu *utilities = bar->addMenu(tr("&Utilities"));
    for (QAction *a : OpenTool)
        utilities->addAction(a);

    m_timerMenu = bar->addMenu(tr("&Timer"));
    m_timerMenu->addActions({ExportLog, PrintLog});
    m_timerMenu->addSeparator();
    m_timerMenu->addActions({DeleteAllLog, DeleteLog, EditLogEntry});
    // The usage chart's own tool action, listed with the timer's too.
    m_timerMenu->addSeparator();
    m_timerMenu->addAction(OpenTool[size_t(ToolKind::Usage)]);

    m_foldersMenu = bar->addMenu(tr("F&olders"));
    m_foldersMenu->addActions({AddFolder, AddSubFolder, RenameFolder, DeleteFolder, FolderIcon});

    m_bookmarksMenu = bar->addMenu(tr("&Bookmarks"));
    m_bookmarksMenu->addActions({AddBookmark, EditBookmark, DeleteBookmarks, ChangeBookmarkIcon});
    m_bookmarksMenu->addSeparator();
    m_bookmarksMenu->addActions({OpenInFirefox, OpenInChromium, OpenInOpera, GetUrlFromBrowser});

    QMenu *help = bar->addMenu(tr("&Help"));
    help->addActions({HowToUse, CustomerSupport, OtherApplications});
    help->addSeparator();
    help->addAction(About);

    ShowToolItems(false, false, false);
}

void MainCommands::BuildToolbars(QWidget *owner)
{
    auto makeBar = [owner](const char *name) {
        auto *bar = new QToolBar(owner);
        bar->setObjectName(QLatin1String(name));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The bars share one 28 px row; a compact font lets the captions fit.
        QFont font = bar->font();
        font.setPointSizeF(qMin(font.pointSizeF(), 8.0));
        bar->setFont(font);
        return bar;
    };

    m_toolbarMain = makeBar("ToolbarMain");
    m_toolbarMain->addActions({Connect, Disconnect});
    m_toolbarMain->addSeparator();
    m_toolbarMain->addActions({EditProvider, EditAlarms, EditUsers, NewDialup, EditTariffs});
    m_toolbarMain->addSeparator();
    m_toolbarMain->addAction(Settings);

    m_toolbarSup = makeBar("ToolbarSup");
    m_providerPanel = new QWidget(m_toolbarSup);
    auto *panelLayout = new QHBoxLayout(m_providerPanel);
    panelLayout->setContentsMargins(2, 0, 2, 0);
    panelLayout->setSpacing(0);
    auto *name = new QLabel(tr("None"), m_providerPanel);
    name->setObjectName(QStringLiteral("PanelProviderName"));
    name->setMinimumWidth(160);
    name->setFrameShape(QFrame::StyledPanel);
    name->setFrameShadow(QFrame::Sunken);
    panelLayout->addWidget(name);
    auto *arrow = new QToolButton(m_providerPanel);
    arrow->setObjectName(QStringLiteral("MMGradButton1Button"));
    arrow->setDefaultAction(DialUpList);
    arrow->setToolButtonStyle(Qt::ToolButtonIconOnly);
    arrow->setAutoRaise(true);
    panelLayout->addWidget(arrow);
    m_toolbarSup->addWidget(m_providerPanel);
    m_toolbarSup->addActions({SupConnect, SupDisconnect, SupSettings});
    m_toolbarSup->hide();

    m_toolbarHotWeb = makeBar("ToolbarHotWeb");
    m_toolbarHotWeb->addActions({NewHotWeb, OpenHotWeb, SaveHotWeb, SaveHotWebAs});
    m_toolbarHotWeb->addSeparator();
    m_toolbarHotWeb->addActions({AddFolder, AddSubFolder, DeleteFolder});
    m_toolbarHotWeb->addSeparator();
    m_toolbarHotWeb->addActions({GetUrlFromBrowser, DeleteBookmarks, ChangeBookmarkIcon});
    m_toolbarHotWeb->hide();

    m_toolbarDNC = makeBar("ToolbarDNC");
    m_toolbarDNC->addActions({NewDnc, OpenDnc, SaveDnc, SaveDncAs});
    m_toolbarDNC->addSeparator();
    m_toolbarDNC->addActions({DncSelectAll, DncUnselectAll, DncCheckSelected, DncCheckAll, DncStop,
                              DncDeleteSelected, DncClearAll});
    m_toolbarDNC->hide();

    m_toolbarRight = makeBar("ToolbarRight");
    m_toolbarRight->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbarRight->addAction(SmallMode);
    if (QWidget *small = m_toolbarRight->widgetForAction(SmallMode)) {
        if (auto *button = qobject_cast<QToolButton *>(small))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    m_toolbarRight->addActions({HowToUse, WebSite, Mail});
    // The fixed bar at the right keeps its size; the tool's bar gives way.
    m_toolbarRight->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MainCommands::ShowToolItems(bool internetTimer, bool hotWeb, bool domainChecker)
{
    m_timerMenu->menuAction()->setVisible(internetTimer);
    m_foldersMenu->menuAction()->setVisible(hotWeb);
    m_bookmarksMenu->menuAction()->setVisible(hotWeb);
    for (QAction *a : {NewHotWeb, OpenHotWeb, SaveHotWeb, SaveHotWebAs, ImportExplorer,
                       ImportNetscape, ImportOpera, ShowBookmarkDetails, ShowRating,
                       ShowTitleColumn, ShowUrlColumn, m_importSeparator})
        a->setVisible(hotWeb);
    m_sortMenuAction->setVisible(hotWeb);
    for (QAction *a : {NewDnc, OpenDnc, SaveDnc, SaveDncAs})
        a->setVisible(domainChecker);
    m_dncSeparator->setVisible(hotWeb || domainChecker);
}
