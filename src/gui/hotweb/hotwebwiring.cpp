/*
 * Makes the bookmark manager a tool of the main window. At registration the workspace's start-up
 * load result is checked, and a warning is queued when the last bookmark file could not be read.
 * The registered factory asks for the password when one is set and builds a BrowserBridge and a
 * HotWebContext. It then creates the form, and Forward connects the main window's actions to the
 * form's slots. Follow keeps the actions' enabled and checked state in step with the form's
 * CommandStateChanged signal. A null return from the factory means the tool opens no window.
 */
#include "gui/hotweb/hotwebwiring.h"

#include "base/core/desktophelpers.h"
#include "base/core/prompter.h"
#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"
#include "base/core/workspace.h"
#include "base/hotweb/browserbridge.h"
#include "base/hotweb/hotwebaccess.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/hotweb/hotwebdialogs.h"
#include "gui/hotweb/hotwebform.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

namespace {

// Looks the text up under the "HotWeb" translation context, so the strings used here share the
// manager's translations.
QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

// The main window's items follow the manager.
void Follow(MainCommands &c, const HotWebCommandState &s)
{
    // Adding a bookmark and fetching a URL from a browser both depend on the AddBookmark flag.
    for (QAction *a : {c.AddBookmark, c.GetUrlFromBrowser})
        a->setEnabled(s.AddBookmark);
    // These items all act on the current bookmark, so the EditBookmark flag governs all of them.
    for (QAction *a :
         {c.EditBookmark, c.ChangeBookmarkIcon, c.OpenInFirefox, c.OpenInChromium, c.OpenInOpera})
        a->setEnabled(s.EditBookmark);
    c.DeleteBookmarks->setEnabled(s.DeleteBookmark);
    for (QAction *a : {c.RenameFolder, c.DeleteFolder, c.FolderIcon})
        a->setEnabled(s.FolderSelected);
    c.SaveHotWeb->setEnabled(s.Modified);
    // The four sort items are checked from one Sort value, so at most one of them shows as
    // checked.
    c.SortByTitle->setChecked(s.Sort == BookmarkSort::Name);
    c.SortByDate->setChecked(s.Sort == BookmarkSort::CreationDate);
    c.SortByRating->setChecked(s.Sort == BookmarkSort::Rating);
    c.SortByUrl->setChecked(s.Sort == BookmarkSort::Url);
    c.ShowBookmarkDetails->setChecked(s.ShowDetails);
    c.ShowRating->setChecked(s.ShowRating);
    c.ShowUrlColumn->setChecked(s.ShowUrl);
    // One flag drives the URL and title items as a pair, so exactly one of the two is checked.
    c.ShowTitleColumn->setChecked(!s.ShowUrl);
}

// Each connection uses the form as its context, so it is dropped when the form is destroyed and no
// action can reach a deleted form.
void Forward(MainCommands &c, THotWebForm *form)
{
    using F = THotWebForm;
    const auto to = [form](QAction *a, auto slot) {
        QObject::connect(a, &QAction::triggered, form, slot);
    };
    to(c.NewHotWeb, &F::NewFile);
    to(c.OpenHotWeb, &F::OpenFile);
    to(c.SaveHotWeb, &F::SaveFile);
    to(c.SaveHotWebAs, &F::SaveFileAs);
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
    // For checkable actions, triggered carries the new checked state, which is passed on
    // unchanged.
    to(c.ShowBookmarkDetails, [form](bool on) { form->SetShowDetails(on); });
    to(c.ShowRating, [form](bool on) { form->SetShowRating(on); });
    to(c.ShowUrlColumn, [form](bool on) { form->SetShowUrl(on); });
    // Checking the title item turns the URL column off, which mirrors how Follow sets the title
    // item from the same flag.
    to(c.ShowTitleColumn, [form](bool on) { form->SetShowUrl(!on); });
    // The main window's commands object is the context here, so this connection ends if that
    // object goes away.
    QObject::connect(form, &THotWebForm::CommandStateChanged, &c,
                     [&c](const HotWebCommandState &s) { Follow(c, s); });
    // The signal fires only on changes, so the actions are synced once now to the form's current
    // state.
    Follow(c, form->CommandState());
}

} // namespace

void RegisterHotWeb(TMainForm &window, ShowHelpFunction showHelp)
{
    const MainServices &s = window.Services();
    // A bookmark file of the last run that could not be read is named once
    // the window is up.
    const HotWebLoadResult &start = s.Work.HotWebStartLoad();
    // Only these two statuses produce a notice; every other status stays silent.
    if (start.Status == HotWebLoad::Unreadable || start.Status == HotWebLoad::TooLarge) {
        Prompter &prompts = s.Prompts;
        // The message is copied into the lambda by value, so the deferred notice does not depend
        // on the load result still holding it later.
        const QString message = start.Message;
        // A zero-delay timer runs after control returns to the event loop, that is once the window
        // is up. The window is the context, so the call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, &window,
                           [&prompts, message] { prompts.ShowNotice(Prompter::Warning, message); });
    }

    window.RegisterTool(ToolKind::HotWeb, [&window, showHelp](QWidget *parent) -> QWidget * {
        const MainServices &s = window.Services();
        Workspace &work = s.Work;
        if (HotWebPasswordSet(work.Store())) {
            TPasswordForm ask(false, &window);
            const bool accepted = ask.exec() == QDialog::Accepted;
            // A cancelled dialog and a wrong password are both refused. The warning is shown only
            // when the user accepted the dialog but the password did not match.
            if (!accepted || !CheckHotWebPassword(work.Store(), ask.Password())) {
                if (accepted)
                    s.Prompts.ShowNotice(Prompter::Warning,
                                         Translate("The HotWeb password is not correct."));
                // The Internet Timer was closed to make room: it comes back.
                QTimer::singleShot(0, &window,
                                   [&window] { window.OpenTool(ToolKind::InternetTimer); });
                // Returning null tells the main window that no tool window was made.
                return nullptr;
            }
        }
        DesktopHelpers &desktop = s.Desktop;
        // The running browsers, asked through the port the settings
        // name; the bridge lives as long as the window.
        BrowserBridge::Config browserConfig{QDir::homePath()};
        // Both debugging ports take the same single setting.
        browserConfig.ChromiumPort = browserConfig.OperaPort =
            quint16(work.Store().Int(SettingsKeys::HotWeb::BrowserDebugPort));
        // The bridge is a plain heap object, not a QObject child; it is freed by the destroyed
        // handler below.
        auto *browsers = new BrowserBridge(browserConfig);
        // The members are filled in declaration order; the three written as {} are left
        // default-constructed.
        HotWebContext context{work,
                              s.Prompts,
                              showHelp,
                              [&desktop](const QString &url) { return desktop.OpenDocument(url); },
                              {},
                              {},
                              {},
                              browsers,
                              [](const QString &program, const QStringList &args) {
                                  // Starts the program without waiting for it and returns whether
                                  // it could be started.
                                  return QProcess::startDetached(program, args);
                              }};
        THotWebForm *form = CreateHotWebForm(std::move(context), parent);
        // This connection has no context object, so the bridge is deleted whenever the form is
        // destroyed, whatever deletes the form.
        QObject::connect(form, &QObject::destroyed, [browsers] { delete browsers; });
        Forward(window.Commands(), form);
        return form;
    });
}
