#pragma once

#include "base/hotweb/browserbridge.h"
#include "base/hotweb/hotwebcollection.h"
#include "base/hotweb/hotwebimport.h"

#include <QPoint>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <optional>

class FolderTreeModel;
class BookmarkGridModel;
class Prompter;
class QAction;
class QActionGroup;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class QToolButton;
class Workspace;

// The bookmark grid: the manager decides what a press, a release, a double
// click or the Delete key does; the grid starts a drag of the selected rows.
class BookmarkGrid : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;
    // Whether a drag of the selected rows may start from `row`.
    std::function<bool(int row)> CanDrag;

Q_SIGNALS:
    void RowPressed(int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers keys);
    void RowReleased();
    void RowDoubleClicked(int row, int column);
    void DeletePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QPoint m_pressAt;
    int m_pressRow = -1;
    bool m_dragging = false;
};

// What the main window's HotWeb items follow.
struct HotWebCommandState
{
    bool FolderSelected = false;
    bool AddBookmark = false;
    bool EditBookmark = false;
    bool DeleteBookmark = false;
    bool Modified = false;
    BookmarkSort Sort = BookmarkSort::Name;
    bool ShowDetails = true;
    bool ShowRating = true;
    bool ShowUrl = false;
};

struct HotWebContext
{
    Workspace &Work;
    HotWebCollection &Collection;
    Prompter &Prompts;
    std::function<void(const QString &topic)> ShowHelp;
    // Opens an address with the desktop's default handler.
    std::function<bool(const QString &address)> OpenAddress;
    // Asks for a file to open (`save` false) or to save as, starting in
    // `folder`; an empty result cancels. Empty: the standard file dialogs.
    std::function<QString(QWidget *parent, bool save, const QString &folder)> ChooseFile;
    // Runs a modal dialog and returns its result. Empty: exec().
    std::function<int(QDialog &dialog)> RunDialog;
    // Asks for what an import of `kind` reads (a file or a folder), or, with
    // no kind, for the file an export writes; `start` is offered first. An
    // empty result cancels. Empty: the standard dialogs.
    std::function<QString(QWidget *parent, std::optional<HotWebSource> kind, const QString &start)>
        ChooseSource;
    // The running browsers; null: the browser items are not offered.
    BrowserPageSource *Browsers = nullptr;
    // Starts a program with arguments, without a shell. Empty: the items
    // opening a bookmark with a named browser are not offered.
    std::function<bool(const QString &program, const QStringList &args)> StartProgram;
};

// The bookmark manager: the folder tree, the bookmark grid of the focused
// folder with the details panel, and the search. It shows and changes the
// workspace's collection; closing it loses nothing.
class THotWebForm : public QWidget
{
    Q_OBJECT

public:
    explicit THotWebForm(HotWebContext context, QWidget *parent = nullptr);
    ~THotWebForm() override;

    bool IsEditing() const { return m_editing; }
    HotWebCommandState CommandState() const;

    // File
    void NewFile();
    void OpenFile();
    bool SaveFile();
    bool SaveFileAs();
    // Folders
    void AddFolder();
    void AddSubFolder();
    void RenameFolder();
    void DeleteFolder();
    void ChooseFolderLook();
    // Bookmarks
    void AddBookmark();
    void EditBookmark();
    void SaveEdit();
    void CancelEdit();
    void DeleteBookmarks();
    void ChangeMarkerIcon();
    void CopyUrl();
    void SelectAll();
    void DeselectAll();
    void DeleteDuplicates();
    void GoToUrl();
    void AddFromBrowser();
    void SetHotWebPassword();
    // Import and export. An import replaces the collection only when the
    // whole source was read.
    void ImportFrom(HotWebSource kind);
    void ExportToHtml();
    // A new bookmark filled with the named browser's page, left for editing.
    void GetUrlFrom(BrowserIndex browser);
    // Opens the current bookmark with the named browser's program.
    void OpenWith(BrowserIndex browser);
    // The collection was replaced as a whole (a load or an import outside
    // the window): shows it anew from its first folder.
    void CollectionReplaced();
    // Search
    void FindFirst();
    void FindNext();
    // Opens the folder of a search's hit and shows the bookmark.
    void ShowFound(const std::optional<BookmarkHit> &hit);
    // View
    void SetSort(BookmarkSort sort);
    void SetShowDetails(bool shown);
    void SetShowRating(bool shown);
    void SetShowUrl(bool url);

Q_SIGNALS:
    // The command states changed (after every operation).
    void CommandStateChanged(const HotWebCommandState &state);
    // "Add from browser" with a folder chosen: the browser bridge takes over.
    void AddFromBrowserRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildWindow();
    QMenuBar *BuildMenus();
    void ConnectViews();
    // After a change of the tables: shows them again.
    void ReloadTree(bool rebuilt);
    void FocusNode(int node);
    void OnFolderFocused();
    void FillListing();
    int RatingColumnWidth() const;
    void ShowDetails();
    void SetEditing(bool editing);
    void Refresh();
    void OpenRow(int row);
    bool AskToSave();
    bool WriteTo(const QString &path);
    int CurrentNode() const;
    int Run(QDialog &dialog);
    void Warn(const QString &text);
    QString AskSource(std::optional<HotWebSource> kind, const QString &start);
    void AddCapturedPage(const CaptureResult &answer);
    void ShowCaptureNote(const QString &text);

    HotWebContext m_ctx;
    HotWebCollection &m_c;
    bool m_editing = false;
    bool m_editingExisting = false;
    bool m_asking = false; // a browser is being asked for its page
    BookmarkSort m_sort = BookmarkSort::Name;
    bool m_showDetails = true;

    FolderTreeModel *m_treeModel = nullptr;
    BookmarkGridModel *m_gridModel = nullptr;
    QTreeView *m_tree = nullptr;
    BookmarkGrid *m_grid = nullptr;
    QLabel *m_foldersHeader = nullptr;
    QLabel *m_bookmarksHeader = nullptr;
    QLabel *m_importanceBar = nullptr;
    QLabel *m_ratingBar = nullptr;
    QPushButton *m_folderAdd = nullptr, *m_folderIcon = nullptr, *m_folderEdit = nullptr,
                *m_folderDelete = nullptr;
    QPushButton *m_add = nullptr, *m_edit = nullptr, *m_delete = nullptr, *m_save = nullptr,
                *m_cancel = nullptr;
    QPushButton *m_goToUrl = nullptr, *m_fromBrowser = nullptr, *m_findFirst = nullptr,
                *m_findNext = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_captureNote = nullptr;
    QWidget *m_details = nullptr;
    QLineEdit *m_name = nullptr, *m_url = nullptr, *m_rating = nullptr;
    QLabel *m_created = nullptr, *m_visited = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QMenu *m_folderMenu = nullptr;
    QMenu *m_bookmarkMenu = nullptr;
    QActionGroup *m_sortGroup = nullptr;
    QAction *m_sortActions[4] = {};
    QList<QAction *> m_openWithActions;
    QList<QAction *> m_getUrlActions;
    QAction *m_showDetailsAction = nullptr, *m_showRatingAction = nullptr,
            *m_showUrlAction = nullptr, *m_showTitleAction = nullptr;
};

// The manager as a tool of the main window.
THotWebForm *CreateHotWebForm(HotWebContext context, QWidget *parent);
