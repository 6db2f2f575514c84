/*
 * Creates every main-window command as a QAction that is parented to the owner widget and added to
 * it. The toolbars are built at once; the menu bar is built only when BuildMenuBar is called. The
 * constructor makes one Utilities action per registry tool, and BuildMenuBar makes one
 * ToolCommands per tool, both in registry order so that one registry index finds either.
 * ShowToolItems and ShowToolbarsOf rely on that order and on BuildMenuBar having run. Before it
 * runs there are no tool commands and the File separator pointer is null.
 */
#include "gui/core/maincommands.h"

#include "gui/widgets/icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

MainCommands::MainCommands(const ToolRegistry &tools, QWidget *owner)
    : QObject(owner), m_registry(tools), m_owner(owner)
{
    // File
    Connect = Make(tr("Connect to the Internet"), "ConnectToInternet", QStringLiteral("connect"));
    Connect->setShortcut(QKeySequence(Qt::Key_F2));
    Connect->setIconText(tr("Connect"));
    Disconnect = Make(tr("Disconnect from the Internet"), "DisconnectFromInternet",
                      QStringLiteral("disconnect"));
    Disconnect->setShortcut(QKeySequence(Qt::Key_F3));
    Disconnect->setIconText(tr("Disconnect"));
    // Disconnect starts disabled; the main window's ShowControls later sets it from the engine's
    // connection controls.
    Disconnect->setEnabled(false);
    Exit = Make(tr("Exit"), "Exit");
    // QuitRole, like AboutRole below, lets Qt place the command where the platform expects it.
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
    // All four view toggles start checked; the main window's ApplyViewSettings then sets them from
    // the stored settings.
    for (QAction *a : {ViewTitleBar, ViewMainToolbar, ViewStatusBar, ViewQuickBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }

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

    // These are kept apart from Connect and Disconnect so the provider bar can show a short
    // caption with the long text as its hint. The main window connects and enables both pairs
    // together.
    SupConnect =
        Make(tr("Connect"), "SupConnect", QStringLiteral("connect"), tr("Connect to the Internet"));
    SupDisconnect = Make(tr("Disconnect"), "SupDisconnect", QStringLiteral("disconnect"),
                         tr("Disconnect from the Internet"));
    SupDisconnect->setEnabled(false);
    SupSettings = Make(tr("Settings"), "SupSettings", QStringLiteral("settings"));
    DialUpList =
        Make(tr("Choose a dial-up connection"), "MMGradButton1", QStringLiteral("arrow-down"));

    // Utilities: one entry per tool.
    for (const ToolDescriptor &tool : m_registry) {
        // The object name is "Open" followed by the tool id's name. It is built from data and
        // size, so that name need not be null-terminated.
        const QByteArray name = "Open" + QByteArray(tool.Id.Name().data(), tool.Id.Name().size());
        QAction *open = Make(tool.MenuText, name.constData(), tool.Icon);
        open->setShortcut(tool.Key);
        m_openTool.push_back(open);
    }

    BuildToolbars();
}

MainCommands::~MainCommands() = default;

QAction *MainCommands::Make(const QString &caption, const char *objectName, const QString &icon,
                            const QString &hint)
{
    // The owner parents the action, so the action lives as long as the owner, not as long as this
    // object.
    auto *a = new QAction(caption, m_owner);
    a->setObjectName(QLatin1String(objectName));
    if (!icon.isEmpty())
        a->setIcon(TollbeamIcon(icon));
    // With no hint, the caption serves as both tooltip and status tip. The status tip is the text
    // the main window puts in its hint strip.
    const QString tip = hint.isEmpty() ? caption : hint;
    a->setToolTip(tip);
    a->setStatusTip(tip);
    // Keys work wherever the focus is inside the main window.
    a->setShortcutContext(Qt::WindowShortcut);
    // Being added to the owner makes the shortcut work even when the action is on no visible menu
    // or toolbar.
    m_owner->addAction(a);
    return a;
}

void MainCommands::BuildMenuBar(QMenuBar *bar)
{
    bar->setObjectName(QStringLiteral("TBToolbar1"));
    m_menuBar = bar;

    m_fileMenu = bar->addMenu(tr("&File"));
    // This separator is File's first item, so tool items put before it appear at the top of File.
    // ShowToolItems keeps it hidden unless the open tool has File items.
    m_fileToolsEnd = m_fileMenu->addSeparator();
    m_fileMenu->addActions({Connect, Disconnect});
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(Exit);

    QMenu *edit = bar->addMenu(tr("&Edit"));
    edit->addActions({EditProvider, EditUsers, EditTariffs, EditAlarms});
    edit->addSeparator();
    edit->addAction(Settings);
    edit->addSeparator();
    edit->addAction(NewDialup);

    m_viewMenu = bar->addMenu(tr("&View"));
    m_viewMenu->addAction(SmallMode);
    m_viewMenu->addSeparator();
    m_viewMenu->addActions({ViewTitleBar, ViewMainToolbar, ViewStatusBar, ViewQuickBar});

    QMenu *utilities = bar->addMenu(tr("&Utilities"));
    for (QAction *a : m_openTool)
        utilities->addAction(a);

    // Each tool's own commands: its menus come before Help.
    for (const ToolDescriptor &tool : m_registry) {
        // A ToolCommands is pushed even for a descriptor without AddCommands, which keeps m_tools
        // index-aligned with the registry.
        auto commands = std::make_unique<ToolCommands>(*this);
        if (tool.AddCommands)
            tool.AddCommands(*commands);
        m_tools.push_back(std::move(commands));
    }

    // Help is added only after the tools' loop, so every tool menu lands before it.
    QMenu *help = bar->addMenu(tr("&Help"));
    help->addActions({HowToUse, CustomerSupport, OtherApplications});
    help->addSeparator();
    help->addAction(About);

    // An empty ToolId matches no tool, so every tool's items start hidden, and the File separator
    // with them.
    ShowToolItems({});
}

QToolBar *MainCommands::MakeBar(const char *objectName)
{
    auto *bar = new QToolBar(m_owner);
    bar->setObjectName(QLatin1String(objectName));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The bars share one 28 px row; a compact font lets the captions fit.
    QFont font = bar->font();
    // Captions are capped at 8 pt; a smaller desktop font is kept.
    font.setPointSizeF(qMin(font.pointSizeF(), 8.0));
    bar->setFont(font);
    return bar;
}

void MainCommands::BuildToolbars()
{
    m_toolbarMain = MakeBar("ToolbarMain");
    m_toolbarMain->addActions({Connect, Disconnect});
    m_toolbarMain->addSeparator();
    m_toolbarMain->addActions({EditProvider, EditAlarms, EditUsers, NewDialup, EditTariffs});
    m_toolbarMain->addSeparator();
    m_toolbarMain->addAction(Settings);

    m_toolbarSup = MakeBar("ToolbarSup");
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
    // The provider bar starts hidden until ShowToolbarsOf chooses between it and the connection
    // bar.
    m_toolbarSup->hide();

    m_toolbarRight = MakeBar("ToolbarRight");
    m_toolbarRight->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbarRight->addAction(SmallMode);
    // The right bar shows icons only, but the button made for SmallMode is switched back to text
    // beside its icon so its caption shows.
    if (QWidget *small = m_toolbarRight->widgetForAction(SmallMode)) {
        if (auto *button = qobject_cast<QToolButton *>(small))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    m_toolbarRight->addActions({HowToUse, WebSite, Mail});
    // The fixed bar at the right keeps its size; the tool's bar gives way.
    m_toolbarRight->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QList<QToolBar *> MainCommands::ToolToolbars() const
{
    QList<QToolBar *> bars;
    for (const auto &tool : m_tools) {
        // Tools without a toolbar are skipped, so this list can be shorter than the registry.
        if (tool->Toolbar())
            bars.append(tool->Toolbar());
    }
    return bars;
}

QAction *MainCommands::OpenAction(ToolId id) const
{
    const int index = m_registry.IndexOf(id);
    // Valid because m_openTool was filled in the registry's order.
    return index < 0 ? nullptr : m_openTool[size_t(index)];
}

void MainCommands::ShowToolItems(ToolId open)
{
    bool fileItems = false;
    for (size_t i = 0; i < m_tools.size(); ++i) {
        // Only the tool whose id equals open shows its items; an id that matches no tool hides
        // them all.
        const bool isOpen = m_registry.At(int(i)).Id == open;
        m_tools[i]->ShowItems(isOpen);
        // The separator is shown only if the open tool reports File items. Any other tool's File
        // items never count.
        fileItems = fileItems || (isOpen && m_tools[i]->HasFileItems());
    }
    m_fileToolsEnd->setVisible(fileItems);
}

void MainCommands::ShowToolbarsOf(ToolId opening)
{
    const ToolDescriptor *tool = m_registry.Find(opening);
    // An id not in the registry counts as not wanting the connection bar, so the provider bar is
    // shown.
    const bool connection = tool && tool->ConnectionToolbar;
    m_toolbarMain->setVisible(connection);
    m_toolbarSup->setVisible(!connection);
    for (size_t i = 0; i < m_tools.size(); ++i) {
        // Only the opening tool's own bar is made visible; every other tool's bar is hidden.
        if (QToolBar *bar = m_tools[i]->Toolbar())
            bar->setVisible(m_registry.At(int(i)).Id == opening);
    }
}
