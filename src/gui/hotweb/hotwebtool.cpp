/*
 * Registers the HotWeb bookmark tool with the main window: its menu and toolbar actions, the
 * creation of its window, and a start-up notice. AddCommands builds the actions into a
 * HotWebCommands record. CreateHotWeb then checks the password, builds the context and the
 * THotWebForm, and Forward connects each action's triggered signal to a form method. In the other
 * direction, the form's CommandStateChanged signal drives Follow, which enables, disables and
 * checks the actions, so the menus and toolbar track the form. The browser bridge is created with
 * the window and deleted once the form is destroyed.
 */
#include "gui/hotweb/hotwebtool.h"
#include "gui/core/toolstores.h"

#include "base/core/desktophelpers.h"
#include "base/core/prompter.h"
#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"
#include "base/core/workspace.h"
#include "base/hotweb/browserbridge.h"
#include "base/hotweb/hotwebaccess.h"
#include "base/hotweb/hotwebrecovery.h"
#include "gui/calllog/nettimertool.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/core/toolcommands.h"
#include "gui/hotweb/hotwebdialogs.h"
#include "gui/hotweb/hotwebform.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QToolBar>

namespace {

QString Translate(const char *text)
{
    // Every caption of this file uses the HotWeb translation context.
    return QCoreApplication::translate("HotWeb", text);
}

// The bookmark commands of the main window.
struct HotWebCommands
{
    // AddCommands fills this record, and Forward and Follow read the same one, so each field has
    // to be set before a window is created.
    QAction *NewHotWeb, *OpenHotWeb, *SaveHotWeb, *SaveHotWebAs;
    QAction *ImportFavorites, *ImportNetscape, *ImportOpera;
    QAction *SortByTitle, *SortByDate, *SortByRating, *SortByUrl;
    QAction *ShowBookmarkDetails, *ShowRating, *ShowTitleColumn, *ShowUrlColumn;
    QAction *AddFolder, *AddSubFolder, *RenameFolder, *DeleteFolder, *FolderIcon;
    QAction *AddBookmark, *EditBookmark, *DeleteBookmarks, *ChangeBookmarkIcon;
    QAction *OpenInFirefox, *OpenInChromium, *OpenInOpera, *GetUrlFromBrowser;
};

void AddFileCommands(ToolCommands &t, HotWebCommands &c)
{
    using Menu = ToolCommands::SharedMenu;
    c.NewHotWeb = t.Make(Translate("New HotWeb file"), "NewHotWebFile", QStringLiteral("new"),
                         Translate("Clear all"));
    c.OpenHotWeb = t.Make(Translate("Open HotWeb file"), "OpenHotWebFile", QStringLiteral("open"));
    // The Ctrl+O and Ctrl+S shortcuts belong to these main-window actions, so they reach the
    // manager through Forward.
    c.OpenHotWeb->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    c.SaveHotWeb = t.Make(Translate("Save HotWeb file"), "SaveHotWebFile", QStringLiteral("save"));
    c.SaveHotWeb->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    c.SaveHotWebAs = t.Make(Translate("Save HotWeb as..."), "SaveHotWebAs",
                            QStringLiteral("saveas"), Translate("Save as a different HotWeb file"));
    // Explorer kept its favourites as a folder of shortcuts: this reads one.
    c.ImportFavorites = t.Make(Translate("Import from Explorer"), "ImportFavorites");
    c.ImportNetscape = t.Make(Translate("Import from Netscape"), "ImportNetscape");
    c.ImportOpera = t.Make(Translate("Import from Opera"), "ImportOpera");
    t.AddToMenu(Menu::File, {c.NewHotWeb, c.OpenHotWeb, c.SaveHotWeb, c.SaveHotWebAs});
    t.AddSeparator(Menu::File);
    // The import items go below a separator, after the four file commands, in the shared File
    // menu.
    t.AddToMenu(Menu::File, {c.ImportFavorites, c.ImportNetscape, c.ImportOpera});
}

QAction *Checkable(ToolCommands &t, const char *caption, const char *objectName)
{
    // A checkable action sends its checked state with triggered, which the bool lambdas in Forward
    // receive.
    QAction *a = t.Make(Translate(caption), objectName);
    a->setCheckable(true);
    return a;
}

void AddViewCommands(ToolCommands &t, HotWebCommands &c)
{
    using Menu = ToolCommands::SharedMenu;
    c.SortByTitle = Checkable(t, "Title of web site", "SortByTitle");
    c.SortByDate = Checkable(t, "Creation date", "SortByDate");
    c.SortByRating = Checkable(t, "Rating", "SortByRating");
    c.SortByUrl = Checkable(t, "URL address", "SortByUrl");
    // Name sorting is the checked item until the first Follow call. The four sort items are not in
    // an exclusive group, so Follow sets each item's check from the form's sort.
    c.SortByTitle->setChecked(true);
    c.ShowBookmarkDetails = Checkable(t, "Show bookmark details", "ShowBookmarkDetails");
    c.ShowRating = Checkable(t, "Show Rating against bookmark", "ShowRating");
    c.ShowTitleColumn = Checkable(t, "Show Title column", "ShowTitleColumn");
    c.ShowUrlColumn = Checkable(t, "Show URL column", "ShowUrlColumn");
    // The sort choices get their own submenu of the shared View menu; the display switches go
    // straight into View.
    QMenu *sort = t.AddSubMenu(Menu::View, Translate("Sort bookmarks by"), "SortBookmarksMenu");
    sort->addActions({c.SortByTitle, c.SortByDate, c.SortByRating, c.SortByUrl});
    t.AddToMenu(Menu::View,
                {c.ShowBookmarkDetails, c.ShowRating, c.ShowTitleColumn, c.ShowUrlColumn});
}

void AddFolderAndBookmarkCommands(ToolCommands &t, HotWebCommands &c)
{
    c.AddFolder = t.Make(Translate("Add a folder"), "AddFolder", QStringLiteral("new"));
    // The icon text is the shorter label a tool button uses instead of the menu caption.
    c.AddFolder->setIconText(Translate("New folder"));
    c.AddSubFolder =
        t.Make(Translate("Add a new sub folder"), "AddSubFolder", QStringLiteral("new"));
    c.AddSubFolder->setIconText(Translate("New subfolder"));
    c.RenameFolder = t.Make(Translate("Rename the selected folder"), "RenameFolder");
    c.DeleteFolder =
        t.Make(Translate("Delete the selected folder"), "DeleteFolder", QStringLiteral("delete"));
    c.DeleteFolder->setIconText(Translate("Delete folder"));
    c.FolderIcon = t.Make(Translate("Set selected folders icon and importance"), "FolderIcon",
                          QStringLiteral("icon"));
    c.AddBookmark = t.Make(Translate("Add a new bookmark"), "AddBookmark");
    c.EditBookmark = t.Make(Translate("Edit the selected bookmark"), "EditBookmark");
    c.DeleteBookmarks = t.Make(Translate("Delete the selected bookmarks"), "DeleteBookmarks",
                               QStringLiteral("delete"), Translate("Delete Bookmark"));
    c.DeleteBookmarks->setIconText(Translate("Delete url"));
    c.ChangeBookmarkIcon =
        t.Make(Translate("Change bookmarks icon"), "ChangeBookmarkIcon", QStringLiteral("icon"));
    c.ChangeBookmarkIcon->setIconText(Translate("Change icon"));
    c.OpenInFirefox = t.Make(Translate("Open bookmark with Firefox"), "OpenInFirefox");
    // Ctrl+E opens the current bookmark with the first of the three named browsers.
    c.OpenInFirefox->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    c.OpenInChromium = t.Make(Translate("Open bookmark with Chromium"), "OpenInChromium");
    c.OpenInOpera = t.Make(Translate("Open bookmark with Opera"), "OpenInOpera");
    c.GetUrlFromBrowser = t.Make(Translate("Get URL from Browser"), "GetUrlFromBrowser",
                                 QStringLiteral("get-url"), Translate("Add a new bookmark"));
    c.GetUrlFromBrowser->setIconText(Translate("New url"));

    // Folders and Bookmarks are menus of their own, unlike the File and View items, which go into
    // shared menus.
    QMenu *folders = t.AddMenu(Translate("F&olders"), "FoldersMenu");
    folders->addActions(
        {c.AddFolder, c.AddSubFolder, c.RenameFolder, c.DeleteFolder, c.FolderIcon});
    QMenu *bookmarks = t.AddMenu(Translate("&Bookmarks"), "BookmarksMenu");
    bookmarks->addActions({c.AddBookmark, c.EditBookmark, c.DeleteBookmarks, c.ChangeBookmarkIcon});
    bookmarks->addSeparator();
    bookmarks->addActions({c.OpenInFirefox, c.OpenInChromium, c.OpenInOpera, c.GetUrlFromBrowser});
}

void AddCommands(ToolCommands &t, HotWebCommands &c)
{
    AddFileCommands(t, c);
    AddViewCommands(t, c);
    AddFolderAndBookmarkCommands(t, c);
    // The toolbar reuses the same actions, so when Follow enables or disables an action, its
    // button follows.
    QToolBar *bar = t.AddToolbar("ToolbarHotWeb");
    bar->addActions({c.NewHotWeb, c.OpenHotWeb, c.SaveHotWeb, c.SaveHotWebAs});
    bar->addSeparator();
    bar->addActions({c.AddFolder, c.AddSubFolder, c.DeleteFolder});
    bar->addSeparator();
    bar->addActions({c.GetUrlFromBrowser, c.DeleteBookmarks, c.ChangeBookmarkIcon});
}

// The main window's items follow the manager.
void Follow(const HotWebCommands &c, const HotWebCommandState &s)
{
    // Both ways of adding a bookmark, typing one in or taking one from a browser, follow
    // AddBookmark. Everything that acts on a single chosen bookmark follows EditBookmark.
    for (QAction *a : {c.AddBookmark, c.GetUrlFromBrowser})
        a->setEnabled(s.AddBookmark);
    for (QAction *a :
         {c.EditBookmark, c.ChangeBookmarkIcon, c.OpenInFirefox, c.OpenInChromium, c.OpenInOpera})
        a->setEnabled(s.EditBookmark);
    c.DeleteBookmarks->setEnabled(s.DeleteBookmark);
    for (QAction *a : {c.RenameFolder, c.DeleteFolder, c.FolderIcon})
        a->setEnabled(s.FolderSelected);
    // Save is enabled only while the collection has unsaved changes; Save as is never disabled
    // here.
    c.SaveHotWeb->setEnabled(s.Modified);
    c.SortByTitle->setChecked(s.Sort == BookmarkSort::Name);
    c.SortByDate->setChecked(s.Sort == BookmarkSort::CreationDate);
    c.SortByRating->setChecked(s.Sort == BookmarkSort::Rating);
    c.SortByUrl->setChecked(s.Sort == BookmarkSort::Url);
    c.ShowBookmarkDetails->setChecked(s.ShowDetails);
    c.ShowRating->setChecked(s.ShowRating);
    // The Title and URL items are one setting seen from both sides, so exactly one of the two is
    // checked.
    c.ShowUrlColumn->setChecked(s.ShowUrl);
    c.ShowTitleColumn->setChecked(!s.ShowUrl);
}

void Forward(const HotWebCommands &c, QObject *commandsOwner, THotWebForm *form)
{
    using F = THotWebForm;
    // Each connection uses the form as its context, so it ends when the form is destroyed.
    const auto to = [form](QAction *a, auto slot) {
        QObject::connect(a, &QAction::triggered, form, slot);
    };
    to(c.NewHotWeb, &F::NewFile);
    to(c.OpenHotWeb, &F::OpenFile);
    to(c.SaveHotWeb, &F::SaveFile);
    to(c.SaveHotWebAs, &F::SaveFileAs);
    to(c.ImportFavorites, [form] { form->ImportFrom(HotWebSource::Favorites); });
    to(c.ImportNetscape, [form] { form->ImportFrom(HotWebSource::Netscape); });
    to(c.ImportOpera, [form] { form->ImportFrom(HotWebSource::Opera); });
    to(c.AddFolder, &F::AddFolder);
    to(c.AddSubFolder, &F::AddSubFolder);
    to(c.RenameFolder, &F::RenameFolder);
    to(c.DeleteFolder, &F::DeleteFolder);
    to(c.FolderIcon, &F::ChooseFolderLook);
    to(c.AddBookmark, &F::AddBookmark);
    to(c.EditBookmark, &F::EditBookmark);
    to(c.DeleteBookmarks, &F::DeleteBookmarks);
    to(c.ChangeBookmarkIcon, &F::ChangeMarkerIcon);
    to(c.GetUrlFromBrowser, &F::AddFromBrowser);
    // The three named browsers of the Bookmarks menu, in the table's order.
    to(c.OpenInFirefox, [form] { form->OpenWith(BrowserIndex::Firefox); });
    to(c.OpenInChromium, [form] { form->OpenWith(BrowserIndex::Chromium); });
    to(c.OpenInOpera, [form] { form->OpenWith(BrowserIndex::Opera); });
    to(c.SortByTitle, [form] { form->SetSort(BookmarkSort::Name); });
    to(c.SortByDate, [form] { form->SetSort(BookmarkSort::CreationDate); });
    to(c.SortByRating, [form] { form->SetSort(BookmarkSort::Rating); });
    to(c.SortByUrl, [form] { form->SetSort(BookmarkSort::Url); });
    // These lambdas take the checked state. The Title item inverts it, because showing titles
    // means not showing addresses.
    to(c.ShowBookmarkDetails, [form](bool on) { form->SetShowDetails(on); });
    to(c.ShowRating, [form](bool on) { form->SetShowRating(on); });
    to(c.ShowUrlColumn, [form](bool on) { form->SetShowUrl(on); });
    to(c.ShowTitleColumn, [form](bool on) { form->SetShowUrl(!on); });
    // The commands' owner is the context: the main window's end may delete
    // the actions before this window.
    QObject::connect(form, &THotWebForm::CommandStateChanged, commandsOwner,
                     [&c](const HotWebCommandState &s) { Follow(c, s); });
    // The actions are brought in line at once rather than waiting for the form's first operation.
    Follow(c, form->CommandState());
}

void NoticeStartLoad(TMainForm &window)
{
    const MainServices &s = window.Services();
    // Unreadable, too-large and foreign files get a warning; any other status passes without a
    // notice.
    const HotWebLoadResult &start = s.Tools.HotWebStartLoad();
    if (start.Status == HotWebLoad::Unreadable || start.Status == HotWebLoad::TooLarge ||
        start.Status == HotWebLoad::Foreign) {
        Prompter &prompts = s.Prompts;
        const QString message = start.Message;
        // Deferred to the event loop so the notice appears after the window does. The message is
        // copied into the lambda, and the window as the context drops the call if the window is
        // destroyed first.
        QTimer::singleShot(0, &window,
                           [&prompts, message] { prompts.ShowNotice(Prompter::Warning, message); });
    }
}

QWidget *CreateHotWeb(TMainForm &window, const HotWebCommands &c, QWidget *parent)
{
    const MainServices &s = window.Services();
    Workspace &work = s.Work;
    // With a password set, the window opens only after the matching password is typed. Cancelling
    // and a wrong password both return no window, but only a wrong password is reported.
    if (HotWebPasswordSet(work.Store())) {
        TPasswordForm ask(false, &window);
        const bool accepted = ask.exec() == QDialog::Accepted;
        if (!accepted || !CheckHotWebPassword(work.Store(), ask.Password())) {
            if (accepted)
                s.Prompts.ShowNotice(Prompter::Warning,
                                     Translate("The HotWeb password is not correct."));
            // The Internet Timer was closed to make room: it comes back.
            QTimer::singleShot(0, &window, [&window] { window.OpenTool(ToolKind::InternetTimer); });
            return nullptr;
        }
    }
    // Unsaved bookmarks of a run that ended without asking.
    OfferHotWebRecovery(s.Tools.HotWeb(), s.Prompts);
    DesktopHelpers &desktop = s.Desktop;
    // The running browsers, asked through the port the settings
    // name; the bridge lives as long as the window.
    BrowserBridge::Config browserConfig{QDir::homePath()};
    // A single port from the settings serves both debugging-port browsers.
    browserConfig.ChromiumPort = browserConfig.OperaPort =
        quint16(work.Store().Int(SettingsKeys::HotWeb::BrowserDebugPort));
    // The bridge has no Qt parent; its lifetime is tied to the form by the destroyed connection
    // below.
    auto *browsers = new BrowserBridge(browserConfig);
    // The initialisers follow HotWebContext's field order. The three empty functions (file
    // chooser, dialog runner and source chooser) make the form fall back to the standard dialogs
    // and exec().
    HotWebContext context{work,
                          s.Tools.HotWeb(),
                          s.Prompts,
                          [&window](const QString &topic) { window.ShowHelpTopic(topic); },
                          [&desktop](const QString &url) { return desktop.OpenDocument(url); },
                          {},
                          {},
                          {},
                          browsers,
                          [](const QString &program, const QStringList &args) {
                              // startDetached leaves the started browser running on its own and
                              // reports only whether it could be started.
                              return QProcess::startDetached(program, args);
                          }};
    THotWebForm *form = CreateHotWebForm(std::move(context), parent);
    // The bridge is deleted only after the form's own destructor has run, so the form never holds
    // a dangling pointer to it.
    QObject::connect(form, &QObject::destroyed, [browsers] { delete browsers; });
    // The main window's commands object owns the Follow connection, so that connection ends when
    // either the commands or the form go away.
    Forward(c, &window.Commands(), form);
    return form;
}

} // namespace

ToolDescriptor HotWebTool()
{
    ToolDescriptor tool(ToolKind::HotWeb, QT_TRANSLATE_NOOP("LeftToolBar", "HotWeb"),
                        Translate("Hot Web"), Translate("HotWeb"), QStringLiteral("hotweb"),
                        Qt::Key_F6,
                        QStringLiteral("Using Tollbeam\\HotWeb\\Using the Hot Web.htm"));
    // The HotWebCommands type given here is the record that both AddCommands and CreateHotWeb
    // receive.
    tool.SetCommandsAndWindow<HotWebCommands>(AddCommands, CreateHotWeb);
    // A bookmark file of the last run that could not be read is named once
    // the window is up.
    tool.Install = [install = tool.Install](TMainForm &window) {
        NoticeStartLoad(window);
        return install(window);
    };
    return tool;
}
