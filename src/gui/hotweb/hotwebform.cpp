/*
 * Builds the bookmark manager: a folder tree on the left, a grid of the focused folder's bookmarks
 * with an editable details panel on the right, menus, search and browser capture. All data lives
 * in the collection m_c; FolderTreeModel and BookmarkGridModel present it, and the form turns
 * clicks, drops and commands into collection calls, then redraws with ReloadTree, FillListing,
 * ShowDetails and Refresh, from broadest to narrowest. One edit mode, m_editing, blocks most
 * commands so a bookmark being typed is not replaced or moved under the form; Save or Cancel ends
 * it. Prompts, dialogs, file choosers, browser queries and program start come through the
 * HotWebContext, with Qt dialogs used when a hook is absent.
 */
#include "gui/hotweb/hotwebform.h"

#include "base/core/dateserial.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/hotweb/hotwebaccess.h"
#include "base/hotweb/netscapeexport.h"
#include "base/platform/clock.h"
#include "gui/hotweb/hotwebdialogs.h"
#include "gui/hotweb/hotwebicons.h"
#include "gui/hotweb/hotwebmodels.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Help topics handed to the prompter with the save-or-cancel, close and deletion questions.
const QString SaveOrCancelTopic = QStringLiteral("Application Dialog Messages/Save or Cancel.htm");
const QString CloseTopic = QStringLiteral("Application Dialog Messages/Close without saving.htm");
const QString DeletingTopic = QStringLiteral("Application Dialog Messages/Deleting items.htm");

QPushButton *Button(const QString &caption, const char *name, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    return b;
}

QLabel *Bar(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    // Fills its background so the palette colour shows behind the text as a bar.
    l->setAutoFillBackground(true);
    return l;
}

// A header bar with its drop-down menu button at the right, as a row of `into`.
QToolButton *AddHeaderRow(QVBoxLayout *into, QLabel *header, const char *menuName, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->addWidget(header, 1);
    auto *menuButton = new QToolButton(parent);
    menuButton->setObjectName(QLatin1String(menuName));
    menuButton->setArrowType(Qt::DownArrow);
    // InstantPopup opens the menu on a click anywhere on the button, with no separate arrow part.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(menuButton);
    into->addLayout(row);
    return menuButton;
}

} // namespace

// --- BookmarkGrid -----------------------------------------------------------

void BookmarkGrid::mousePressEvent(QMouseEvent *event)
{
    // The press does not reach the base QTableView: the current row is set here and everything
    // else is left to the form through RowPressed.
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressAt = event->position().toPoint();
    // -1 marks a press outside any row and also stops mouseMoveEvent from starting a drag.
    m_pressRow = index.isValid() ? index.row() : -1;
    m_dragging = false;
    if (index.isValid())
        setCurrentIndex(index);
    setFocus(Qt::MouseFocusReason);
    Q_EMIT RowPressed(m_pressRow, index.isValid() ? index.column() : -1, event->button(),
                      event->modifiers());
}

void BookmarkGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Only a left-button drag from a row starts, once per press; m_dragging blocks a second one
    // while a drag runs.
    if (!(event->buttons() & Qt::LeftButton) || m_pressRow < 0 || m_dragging)
        return;
    // Under 4 pixels of movement, counted as |dx|+|dy|, is still a click: 2 right and 1 down is 3
    // and starts nothing.
    if ((event->position().toPoint() - m_pressAt).manhattanLength() < 4)
        return;
    // The form decides whether the row may be dragged; with no CanDrag set nothing is dragged.
    if (!CanDrag || !CanDrag(m_pressRow))
        return;
    m_dragging = true;
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    // The payload is only the pressed row number as text, e.g. "5"; the form's drop handler moves
    // the collection's selected bookmarks, not just this row.
    data->setData(QString::fromLatin1(BookmarkRowsMime), QByteArray::number(m_pressRow));
    drag->setMimeData(data);
    // exec blocks until the drop ends; m_dragging stays true meanwhile so a release handled then
    // does not emit RowReleased.
    drag->exec(Qt::MoveAction);
    m_dragging = false;
    m_pressRow = -1;
}

void BookmarkGrid::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    // RowReleased makes the grid's current row the current bookmark; after a drag it is skipped so
    // the details do not change.
    if (!m_dragging)
        Q_EMIT RowReleased();
    m_pressRow = -1;
}

void BookmarkGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only left double clicks on a row are reported; the form ignores column 0, which already
    // opens on press.
    if (index.isValid() && event->button() == Qt::LeftButton)
        Q_EMIT RowDoubleClicked(index.row(), index.column());
}

void BookmarkGrid::keyPressEvent(QKeyEvent *event)
{
    // Delete is consumed here and never reaches the table's own key handling.
    if (event->key() == Qt::Key_Delete) {
        Q_EMIT DeletePressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

void BookmarkGrid::keyReleaseEvent(QKeyEvent *event)
{
    QTableView::keyReleaseEvent(event);
    // Emitted after the base class has moved the current index, so keyboard moves update the
    // details like a mouse release; auto-repeats wait for the final release.
    if (!event->isAutoRepeat())
        Q_EMIT RowReleased();
}

// --- THotWebForm ------------------------------------------------------------

THotWebForm::THotWebForm(HotWebContext context, QWidget *parent)
    : QWidget(parent), m_ctx(std::move(context)), m_c(m_ctx.Collection)
{
    setObjectName(QStringLiteral("THotWeb"));
    m_c.AnchorRow = -1;
    // The models exist before BuildWindow, which sets them on the views.
    m_treeModel = new FolderTreeModel(m_c, this);
    m_gridModel = new BookmarkGridModel(m_c, this);
    // Read once from the workspace settings; a later change of the setting does not reach an open
    // form.
    m_gridModel->HintsAsTips = m_ctx.Work.Settings().ShowHotWebHint;
    BuildWindow();
    // Runs after BuildWindow, because it connects to the tree's selection model, which exists only
    // once the model is set.
    ConnectViews();
    // A second notification-area icon while the manager exists: a double
    // click brings the program forward and adds the browser's page.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        auto *tray = new QSystemTrayIcon(FolderImage(0, true), this);
        tray->setObjectName(QStringLiteral("HotWebTray"));
        tray->setToolTip(tr("Add url to your HotWeb"));
        connect(tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // The program's top-level window, not just this form, is restored and raised.
                    QWidget *top = window();
                    if (top->isMinimized())
                        top->showNormal();
                    top->raise();
                    top->activateWindow();
                    // Any activation brings the window forward; only a double click also captures
                    // the browser's page.
                    if (reason == QSystemTrayIcon::DoubleClick)
                        AddFromBrowser();
                });
        tray->show();
    }
    // The tree lives with the collection; it is shown as it stands, at the
    // folder that was current when the manager was last closed.
    ReloadTree(false);
    // Sets the fields read-only and, through Refresh, sets every button and action for the first
    // time.
    SetEditing(false);
}

THotWebForm::~THotWebForm() = default;

THotWebForm *CreateHotWebForm(HotWebContext context, QWidget *parent)
{
    return new THotWebForm(std::move(context), parent);
}

void THotWebForm::BuildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Left: folders.
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_foldersHeader = Bar("FoldersHeader", left);
    QToolButton *folderMenuButton =
        AddHeaderRow(leftLayout, m_foldersHeader, "FolderMenuButton", left);
    m_tree = new QTreeView(left);
    m_tree->setObjectName(QStringLiteral("vst"));
    m_tree->setModel(m_treeModel);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Folders are renamed in place by the platform's edit key, a click on the selected folder, or
    // RenameFolder.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Drops land in the model, which reports them through FolderDropped and BookmarksDropped.
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    m_tree->setDefaultDropAction(Qt::MoveAction);
    m_tree->setDropIndicatorShown(true);
    // Resting 600 ms on a collapsed folder during a drag opens it.
    m_tree->setAutoExpandDelay(600);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addWidget(m_tree, 1);
    auto *importanceRow = new QHBoxLayout;
    m_importanceBar = Bar("ImportanceBar", left);
    m_importanceBar->setText(tr(" Importance of selected folder"));
    importanceRow->addWidget(m_importanceBar, 1);
    // No member holds this label; OnFolderFocused and ChooseFolderLook find it by the name
    // "ImportanceValue".
    auto *importanceValue = Bar("ImportanceValue", left);
    importanceRow->addWidget(importanceValue);
    leftLayout->addLayout(importanceRow);
    auto *folderButtons = new QHBoxLayout;
    m_folderAdd = Button(tr("Add"), "FolderAdd", tr("Add a new sub-folder"), left);
    m_folderIcon = Button(tr("Icon"), "FolderIcon", tr("Change the icon and importance"), left);
    m_folderEdit = Button(tr("Edit"), "FolderEdit", tr("Rename the folder"), left);
    m_folderDelete = Button(tr("Delete"), "FolderDelete", tr("Delete the folder"), left);
    for (QPushButton *b : {m_folderAdd, m_folderIcon, m_folderEdit, m_folderDelete})
        folderButtons->addWidget(b);
    leftLayout->addLayout(folderButtons);

    // Right: bookmarks and details.
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_bookmarksHeader = Bar("BookmarksHeader", right);
    QToolButton *bookmarkMenuButton =
        AddHeaderRow(rightLayout, m_bookmarksHeader, "BookmarkMenuButton", right);
    m_grid = new BookmarkGrid(right);
    m_grid->setObjectName(QStringLiteral("dg"));
    m_grid->setModel(m_gridModel);
    // The view's own selection is off: which bookmarks are selected is kept in the collection's
    // listing and drawn by the model.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->setShowGrid(false);
    m_grid->setMouseTracking(true);
    QFont gridFont(QStringLiteral("Verdana"));
    gridFont.setPointSize(8);
    m_grid->setFont(gridFont);
    // The bold font is made from the grid font, so it has the same family and size;
    // RatingColumnWidth measures with it.
    m_gridModel->Bold = gridFont;
    m_gridModel->Bold.setBold(true);
    rightLayout->addWidget(m_grid, 1);
    auto *ratingRow = new QHBoxLayout;
    m_ratingBar = Bar("RatingBar", right);
    m_ratingBar->setText(tr(" Rating of the selected website"));
    ratingRow->addWidget(m_ratingBar, 1);
    // Found by the name "RatingValue" in ShowDetails.
    auto *ratingValue = Bar("RatingValue", right);
    ratingRow->addWidget(ratingValue);
    auto *detailsToggle = new QToolButton(right);
    detailsToggle->setObjectName(QStringLiteral("DetailsToggle"));
    detailsToggle->setArrowType(Qt::DownArrow);
    detailsToggle->setToolTip(tr("Show bookmark details"));
    // Toggles the same flag as the View menu's check item; Refresh shows or hides the panel.
    connect(detailsToggle, &QToolButton::clicked, this, [this] { SetShowDetails(!m_showDetails); });
    ratingRow->addWidget(detailsToggle);
    rightLayout->addLayout(ratingRow);
    auto *bookmarkButtons = new QHBoxLayout;
    m_add = Button(tr("Add"), "BookmarkAdd", tr("Add a new web favourite address in this folder"),
                   right);
    m_edit = Button(tr("Edit"), "BookmarkEdit", tr("Edit the selected favourite"), right);
    m_delete =
        Button(tr("Delete"), "BookmarkDelete", tr("Removes the selected web favouite"), right);
    m_save = Button(tr("Save"), "BookmarkSave", tr("Save any changes you have made"), right);
    m_cancel = Button(tr("Cancel"), "BookmarkCancel",
                      tr("Cancels and forgets any changes to this favourite"), right);
    for (QPushButton *b : {m_add, m_edit, m_delete, m_save, m_cancel})
        bookmarkButtons->addWidget(b);
    rightLayout->addLayout(bookmarkButtons);

    m_details = new QWidget(right);
    m_details->setObjectName(QStringLiteral("DetailsPanel"));
    auto *form = new QFormLayout(m_details);
    m_name = new QLineEdit(m_details);
    m_name->setObjectName(QStringLiteral("SiteName"));
    m_name->setMaxLength(250);
    m_url = new QLineEdit(m_details);
    m_url->setObjectName(QStringLiteral("SiteUrl"));
    m_url->setMaxLength(250);
    m_rating = new QLineEdit(m_details);
    m_rating->setObjectName(QStringLiteral("SiteRating"));
    // Optional minus and at most nine digits, so toInt in SaveEdit always stays within int.
    m_rating->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), m_rating));
    auto *ratingLine = new QHBoxLayout;
    ratingLine->addWidget(m_rating);
    ratingLine->addWidget(new QLabel(tr("out of 100"), m_details));
    m_created = new QLabel(m_details);
    m_created->setObjectName(QStringLiteral("CreatedOn"));
    m_visited = new QLabel(m_details);
    m_visited->setObjectName(QStringLiteral("LastVisited"));
    m_description = new QPlainTextEdit(m_details);
    m_description->setObjectName(QStringLiteral("SiteDescription"));
    form->addRow(tr("Name of web site"), m_name);
    form->addRow(tr("URL Address"), m_url);
    form->addRow(tr("Rating"), ratingLine);
    form->addRow(tr("Created on"), m_created);
    form->addRow(tr("Last visited"), m_visited);
    form->addRow(tr("Description of the website"), m_description);
    rightLayout->addWidget(m_details);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("HotWebSplitter"));
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Only the bookmark side is given a stretch factor, so extra width goes to it.
    splitter->setStretchFactor(1, 2);

    // Status bar.
    auto *status = new QHBoxLayout;
    m_fromBrowser = Button(tr("Add from browser"), "AddFromBrowser", {}, this);
    m_goToUrl = Button(tr("Go to URL"), "GoToUrl", {}, this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("SearchText"));
    m_findFirst = Button(tr("Find first"), "FindFirst", {}, this);
    m_findNext = Button(tr("Find next"), "FindNext", {}, this);
    status->addWidget(m_fromBrowser);
    status->addWidget(m_goToUrl);
    status->addWidget(new QLabel(tr("Search for"), this));
    status->addWidget(m_search, 1);
    status->addWidget(m_findFirst);
    status->addWidget(m_findNext);

    // Where a captured page came from, when the user should know.
    m_captureNote = new QLabel(this);
    m_captureNote->setObjectName(QStringLiteral("CaptureNote"));
    m_captureNote->setWordWrap(true);
    m_captureNote->hide();

    // The menus are built before the header buttons are given m_folderMenu and m_bookmarkMenu,
    // which BuildMenus creates.
    layout->setMenuBar(BuildMenus());
    layout->addWidget(splitter, 1);
    layout->addWidget(m_captureNote);
    layout->addLayout(status);
    folderMenuButton->setMenu(m_folderMenu);
    bookmarkMenuButton->setMenu(m_bookmarkMenu);

    connect(m_folderAdd, &QPushButton::clicked, this, &THotWebForm::AddSubFolder);
    connect(m_folderIcon, &QPushButton::clicked, this, &THotWebForm::ChooseFolderLook);
    connect(m_folderEdit, &QPushButton::clicked, this, &THotWebForm::RenameFolder);
    connect(m_folderDelete, &QPushButton::clicked, this, &THotWebForm::DeleteFolder);
    connect(m_add, &QPushButton::clicked, this, &THotWebForm::AddBookmark);
    connect(m_edit, &QPushButton::clicked, this, &THotWebForm::EditBookmark);
    connect(m_delete, &QPushButton::clicked, this, &THotWebForm::DeleteBookmarks);
    connect(m_save, &QPushButton::clicked, this, &THotWebForm::SaveEdit);
    connect(m_cancel, &QPushButton::clicked, this, &THotWebForm::CancelEdit);
    connect(m_fromBrowser, &QPushButton::clicked, this, &THotWebForm::AddFromBrowser);
    connect(m_goToUrl, &QPushButton::clicked, this, &THotWebForm::GoToUrl);
    connect(m_findFirst, &QPushButton::clicked, this, &THotWebForm::FindFirst);
    connect(m_findNext, &QPushButton::clicked, this, &THotWebForm::FindNext);
    // Enter in the search field starts from the first match, not the next.
    connect(m_search, &QLineEdit::returnPressed, this, &THotWebForm::FindFirst);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The text goes to the model as it is typed so matching rows draw differently; moving to a
        // match still needs Find.
        m_gridModel->SearchText = text;
        m_gridModel->Repaint();
        Refresh();
    });
}

QMenuBar *THotWebForm::BuildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("HotWebMenuBar"));
    // Adds a named action and connects triggered to a member slot or a lambda; the action is
    // returned so callers can keep it.
    const auto item = [this](QMenu *menu, const QString &caption, const char *name, auto slot) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    QMenu *file = bar->addMenu(tr("&File"));
    item(file, tr("New HotWeb file"), "HwNewFile", &THotWebForm::NewFile);
    item(file, tr("Open an existing HotWeb file"), "HwOpenFile", &THotWebForm::OpenFile);
    item(file, tr("Save"), "HwSave", &THotWebForm::SaveFile);
    item(file, tr("Save as..."), "HwSaveAs", &THotWebForm::SaveFileAs);
    file->addSeparator();
    // importer is called only while BuildMenus runs, while item still exists; each action's lambda
    // keeps only this and kind.
    const auto importer = [this, &item](QMenu *menu, const QString &caption, const char *name,
                                        HotWebSource kind) {
        item(menu, caption, name, [this, kind] { ImportFrom(kind); });
    };
    importer(file, tr("Import from Netscape"), "HwImportNetscape", HotWebSource::Netscape);
    importer(file, tr("Import from Favorites folder"), "HwImportFavorites",
             HotWebSource::Favorites);
    importer(file, tr("Import from Opera"), "HwImportOpera", HotWebSource::Opera);
    importer(file, tr("Import from Firefox"), "HwImportFirefox", HotWebSource::Firefox);
    importer(file, tr("Import from Chromium"), "HwImportChromium", HotWebSource::Chromium);
    file->addSeparator();
    item(file, tr("Export to HTML..."), "HwExportHtml", &THotWebForm::ExportToHtml);

    QMenu *edit = bar->addMenu(tr("&Edit"));
    item(edit, tr("Add a folder"), "HwAddFolder", &THotWebForm::AddFolder);
    item(edit, tr("Add a new sub folder"), "HwAddSubFolder", &THotWebForm::AddSubFolder);
    item(edit, tr("Rename the selected folder"), "HwRenameFolder", &THotWebForm::RenameFolder);
    item(edit, tr("Delete the selected folder"), "HwDeleteFolder", &THotWebForm::DeleteFolder);
    item(edit, tr("Set selected folders importance"), "HwFolderLook",
         &THotWebForm::ChooseFolderLook);
    edit->addSeparator();
    item(edit, tr("Add a new bookmark"), "HwAddBookmark", &THotWebForm::AddBookmark);
    item(edit, tr("Edit the selected bookmark"), "HwEditBookmark", &THotWebForm::EditBookmark);
    item(edit, tr("Delete the selected bookmark"), "HwDeleteBookmark",
         &THotWebForm::DeleteBookmarks);
    item(edit, tr("Change the bookmarks icon symbol"), "HwMarkerIcon",
         &THotWebForm::ChangeMarkerIcon);
    edit->addSeparator();
    item(edit, tr("Set HotWeb password"), "HwSetPassword", &THotWebForm::SetHotWebPassword);

    QMenu *url = bar->addMenu(tr("&URL"));
    // One item per browser of the table, in its order.
    for (const KnownBrowser &b : KnownBrowsers()) {
        const QString name = QCoreApplication::translate("HotWeb", b.Caption);
        // Kept so Refresh can enable them only when a bookmark is current and the context can
        // start programs.
        m_openWithActions << item(
            url, tr("Open bookmark with %1").arg(name),
            qPrintable(QStringLiteral("HwOpenWith_") + QLatin1String(b.CliName)),
            [this, index = b.Index] { OpenWith(index); });
    }
    url->addSeparator();
    for (const KnownBrowser &b : KnownBrowsers()) {
        const QString name = QCoreApplication::translate("HotWeb", b.Caption);
        // Kept so Refresh can enable them only when a bookmark can be added and the context gives
        // browser access.
        m_getUrlActions << item(url, tr("Get URL from %1").arg(name),
                                qPrintable(QStringLiteral("HwGetUrl_") + QLatin1String(b.CliName)),
                                [this, index = b.Index] { GetUrlFrom(index); });
    }

    QMenu *tools = bar->addMenu(tr("&Tools"));
    item(tools, tr("Delete all duplicate bookmarks"), "HwDeleteDuplicates",
         &THotWebForm::DeleteDuplicates);

    QMenu *view = bar->addMenu(tr("&View"));
    // triggered carries the new checked state, which these lambdas pass on.
    m_showDetailsAction = item(view, tr("Show bookmark details"), "HwShowDetails",
                               [this](bool on) { SetShowDetails(on); });
    m_showRatingAction = item(view, tr("Show Rating against item"), "HwShowRating",
                              [this](bool on) { SetShowRating(on); });
    m_showUrlAction =
        item(view, tr("Show URL column"), "HwShowUrl", [this](bool on) { SetShowUrl(on); });
    // Title is the other face of the URL column: checking it turns URL off, and Refresh keeps the
    // two items opposite.
    m_showTitleAction =
        item(view, tr("Show Title column"), "HwShowTitle", [this](bool on) { SetShowUrl(!on); });
    for (QAction *a : {m_showDetailsAction, m_showRatingAction, m_showUrlAction, m_showTitleAction})
        a->setCheckable(true);
    view->addSeparator();
    // The group makes the four sort items exclusive.
    m_sortGroup = new QActionGroup(this);
    const struct
    {
        QString Caption;
        const char *Name;
        BookmarkSort Sort;
    } sorts[] = {{tr("Sort bookmarks by Name"), "HwSortName", BookmarkSort::Name},
                 {tr("Sort bookmarks by Creation Date"), "HwSortDate", BookmarkSort::CreationDate},
                 {tr("Sort bookmarks by Rating"), "HwSortRating", BookmarkSort::Rating},
                 {tr("Sort bookmarks by URL"), "HwSortUrl", BookmarkSort::Url}};
    for (const auto &s : sorts) {
        QAction *a = item(view, s.Caption, s.Name, [this, sort = s.Sort] { SetSort(sort); });
        a->setCheckable(true);
        m_sortGroup->addAction(a);
        // Indexed by the enum's value; Refresh checks the item for m_sort, so every BookmarkSort
        // in use needs its slot here.
        m_sortActions[int(s.Sort)] = a;
    }
    view->addSeparator();
    item(view, tr("Open bookmark in default browser"), "HwOpenDefault", &THotWebForm::GoToUrl);

    // These menus also drop down from the header buttons, attached in BuildWindow.
    m_folderMenu = new QMenu(this);
    m_folderMenu->setObjectName(QStringLiteral("FolderPopup"));
    item(m_folderMenu, tr("Add new sub folder"), "PopAddSubFolder", &THotWebForm::AddSubFolder);
    item(m_folderMenu, tr("Rename folder"), "PopRenameFolder", &THotWebForm::RenameFolder);
    item(m_folderMenu, tr("Delete folder"), "PopDeleteFolder", &THotWebForm::DeleteFolder);
    item(m_folderMenu, tr("Set folders icon and importance"), "PopFolderLook",
         &THotWebForm::ChooseFolderLook);
    m_folderMenu->addSeparator();
    importer(m_folderMenu, tr("Import Favorites folder"), "PopImportFavorites",
             HotWebSource::Favorites);
    importer(m_folderMenu, tr("Import Netscape Favourites"), "PopImportNetscape",
             HotWebSource::Netscape);
    importer(m_folderMenu, tr("Import Opera Favourites"), "PopImportOpera", HotWebSource::Opera);

    m_bookmarkMenu = new QMenu(this);
    m_bookmarkMenu->setObjectName(QStringLiteral("BookmarkPopup"));
    item(m_bookmarkMenu, tr("Add a new web site"), "PopAddBookmark", &THotWebForm::AddBookmark);
    item(m_bookmarkMenu, tr("Edit details"), "PopEditBookmark", &THotWebForm::EditBookmark);
    item(m_bookmarkMenu, tr("Delete"), "PopDeleteBookmarks", &THotWebForm::DeleteBookmarks);
    item(m_bookmarkMenu, tr("Change Marker Icon"), "PopMarkerIcon", &THotWebForm::ChangeMarkerIcon);
    m_bookmarkMenu->addSeparator();
    item(m_bookmarkMenu, tr("Open in default browser"), "PopOpenDefault", &THotWebForm::GoToUrl);
    item(m_bookmarkMenu, tr("Copy URL to clipboard"), "PopCopyUrl", &THotWebForm::CopyUrl);
    m_bookmarkMenu->addSeparator();
    item(m_bookmarkMenu, tr("Select all"), "PopSelectAll", &THotWebForm::SelectAll);
    item(m_bookmarkMenu, tr("Deselect all"), "PopDeselectAll", &THotWebForm::DeselectAll);

    return bar;
}

void THotWebForm::ConnectViews()
{
    // The tree model asks these at drag time: no drops while editing, and which folder is focused.
    m_treeModel->DropsAllowed = [this] { return !m_editing; };
    m_treeModel->FocusedNode = [this] { return CurrentNode(); };
    // Every change of the current folder refills the listing; ReloadTree blocks this signal during
    // its reset.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { OnFolderFocused(); });
    // Opened nodes are remembered in the model so ReloadTree can reopen them after a reset.
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        m_treeModel->Expanded.insert(FolderTreeModel::NodeOf(index));
    });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        m_treeModel->Expanded.remove(FolderTreeModel::NodeOf(index));
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_tree->indexAt(at);
        if (index.isValid())
            m_tree->setCurrentIndex(index);
        m_folderMenu->popup(m_tree->viewport()->mapToGlobal(at));
    });
    connect(m_treeModel, &FolderTreeModel::RenameRequested, this,
            [this](int node, const QString &name) {
                // A refused rename changes nothing; an accepted one rebuilds the tree and focuses
                // the renamed node again.
                if (m_c.RenameFolder(node, name)) {
                    ReloadTree(false);
                    FocusNode(node);
                }
            });
    connect(m_treeModel, &FolderTreeModel::FolderDropped, this, [this](int node, int target) {
        // A move refused by the collection, or tried during an edit, changes nothing.
        if (m_editing || !m_c.MoveFolder(node, target))
            return;
        ReloadTree(false);
        // The target is opened so the moved folder is visible under it.
        m_tree->expand(m_treeModel->IndexOf(target));
        FocusNode(node);
    });
    connect(m_treeModel, &FolderTreeModel::BookmarksDropped, this, [this](int target) {
        if (m_editing)
            return;
        // The drop names a tree node; the collection wants the folder's id, found through its
        // position, and -1 means the node has no folder.
        const int position = m_c.FolderPositionOf(target);
        if (position < 0)
            return;
        QString why;
        if (!m_c.MoveSelectedBookmarks(m_c.Folders[position].FolderId, &why)) {
            // An empty reason means the refusal has nothing to tell the user.
            if (!why.isEmpty())
                Warn(why);
            return;
        }
        FillListing();
        ShowDetails();
    });

    // Only a row already selected can be dragged, and only outside edit mode.
    m_grid->CanDrag = [this](int row) {
        return !m_editing && row >= 0 && row < m_c.BookmarkListing.size() &&
               m_c.BookmarkListing[row].Selected;
    };
    connect(m_grid, &BookmarkGrid::RowPressed, this,
            [this](int row, int column, Qt::MouseButton button, Qt::KeyboardModifiers keys) {
                // A press on empty space clears the whole selection.
                if (row < 0) {
                    m_c.SetAllSelected(false);
                } else if (button == Qt::LeftButton && column == 0) {
                    OpenRow(row);
                    return;
                } else {
                    // Shift and Ctrl are passed as flags; the collection decides how they extend
                    // or toggle the selection.
                    m_c.ClickRow(row, keys.testFlag(Qt::ShiftModifier),
                                 keys.testFlag(Qt::ControlModifier));
                    if (button == Qt::RightButton) {
                        // A right press also makes the row current, unless editing, so the context
                        // menu acts on it.
                        if (!m_editing) {
                            m_c.CurrentBookmark = m_c.EditedBookmark = m_c.BookmarkOfRow(row);
                            ShowDetails();
                        }
                        m_bookmarkMenu->popup(QCursor::pos());
                    }
                }
                m_gridModel->Repaint();
                Refresh();
            });
    connect(m_grid, &BookmarkGrid::RowReleased, this, [this] {
        if (m_editing)
            return;
        // The row just set by the press or key becomes the current and edited bookmark; -1 from
        // BookmarkOfRow leaves both as they were.
        const int position = m_c.BookmarkOfRow(m_grid->currentIndex().row());
        if (position >= 0) {
            m_c.CurrentBookmark = m_c.EditedBookmark = position;
            ShowDetails();
        }
        Refresh();
    });
    connect(m_grid, &BookmarkGrid::RowDoubleClicked, this, [this](int row, int column) {
        // Column 0 is skipped because a single press there has already opened it.
        if (column != 0)
            OpenRow(row);
    });
    connect(m_grid, &BookmarkGrid::DeletePressed, this, &THotWebForm::DeleteBookmarks);
}

int THotWebForm::CurrentNode() const
{
    // Negative when no folder is focused; callers test for >= 0.
    return FolderTreeModel::NodeOf(m_tree->currentIndex());
}

int THotWebForm::Run(QDialog &dialog)
{
    // A RunDialog hook in the context replaces exec when given.
    return m_ctx.RunDialog ? m_ctx.RunDialog(dialog) : dialog.exec();
}

void THotWebForm::Warn(const QString &text)
{
    m_ctx.Prompts.ShowNotice(Prompter::Warning, text);
}

void THotWebForm::ReloadTree(bool rebuilt)
{
    // A rebuild keeps neither the old focus nor the set of opened folders.
    const int keep = rebuilt ? -1 : CurrentNode();
    if (rebuilt)
        m_treeModel->Expanded.clear();
    // Selection signals are blocked during the reset so currentChanged cannot fire half-way;
    // OnFolderFocused runs once at the end instead.
    const QSignalBlocker quiet(m_tree->selectionModel());
    m_treeModel->Reset();
    for (int node : std::as_const(m_treeModel->Expanded))
        m_tree->expand(m_treeModel->IndexOf(node));
    m_tree->setStatusTip(m_c.HotWebFileName);
    m_tree->setToolTip(QDir::toNativeSeparators(m_c.HotWebFileName));
    int focus = keep;
    // Focus goes to the node that was current if it still exists, else the collection's current
    // folder (not after a rebuild), else the first top-level folder, else -1, leaving none
    // focused.
    if (!m_c.Tree.IsAlive(focus)) {
        // Start where the collection's current folder is, else at the top.
        focus = rebuilt ? -1 : m_c.NodeOfFolder(m_c.CurrentFolderPosition);
        if (focus < 0 && !m_c.Tree.ChildrenOf(-1).isEmpty())
            focus = m_c.Tree.ChildrenOf(-1).first();
    }
    m_tree->selectionModel()->setCurrentIndex(m_treeModel->IndexOf(focus),
                                              QItemSelectionModel::ClearAndSelect);
    // Needed because the blocker swallowed the selection change.
    OnFolderFocused();
}

void THotWebForm::FocusNode(int node)
{
    const QModelIndex index = m_treeModel->IndexOf(node);
    m_tree->scrollTo(index);
    // setCurrentIndex emits nothing when the index is already current, so the listing is refilled
    // directly, e.g. when a rename refocuses the same folder.
    if (m_tree->currentIndex() == index) {
        OnFolderFocused();
        return;
    }
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void THotWebForm::OnFolderFocused()
{
    const int node = CurrentNode();
    // CurrentFolderPosition is read only after FocusFolder(node) has run.
    m_c.FocusFolder(node);
    auto *importance = findChild<QLabel *>(QStringLiteral("ImportanceValue"));
    // Shown as e.g. "50%"; blank when no folder is focused.
    importance->setText(
        node >= 0 ? QString::number(m_c.Folders[m_c.CurrentFolderPosition].Importance) + u'%'
                  : QString());
    // Outside edit mode no bookmark is current in the new folder; during an edit the current
    // bookmark is kept.
    if (!m_editing)
        m_c.CurrentBookmark = -1;
    FillListing();
}

int THotWebForm::RatingColumnWidth() const
{
    // The widest rating listed, as a matching row shows it (bold), and the
    // heading; never narrower than the usual column.
    constexpr int UsualWidth = 39;
    // Starts from the heading's width.
    int widest = m_grid->horizontalHeader()->sectionSizeHint(2);
    QStyleOptionViewItem option;
    option.initFrom(m_grid);
    option.font = m_gridModel->Bold;
    option.features = QStyleOptionViewItem::HasDisplay;
    QSet<qint32> seen;
    for (int row = 0; row < m_c.BookmarkListing.size(); ++row) {
        const qint32 rating = m_c.Bookmarks[m_c.BookmarkListing[row].Position].Rating;
        // Equal ratings draw the same, so each value is measured once: 200 bookmarks rated 0, 50
        // or 100 cost three measurements.
        if (seen.contains(rating))
            continue;
        seen.insert(rating);
        const QModelIndex cell = m_gridModel->index(row, 2);
        widest =
            std::max(widest, m_grid->itemDelegateForIndex(cell)->sizeHint(option, cell).width());
    }
    // If every measurement is 30 pixels, the column is still 39.
    return std::max(UsualWidth, widest);
}

void THotWebForm::FillListing()
{
    // The last argument tells whether any folder is focused.
    m_c.FillBookmarkListing(m_c.CurrentFolderId, m_sort, CurrentNode() >= 0);
    m_gridModel->Reset();
    QHeaderView *header = m_grid->horizontalHeader();
    // All columns are fixed, then column 1 stretches; column 0 is 21 pixels and column 2, present
    // only when the model has more than two, is sized to its widest rating.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->resizeSection(0, 21);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    if (m_gridModel->columnCount() > 2)
        header->resizeSection(2, RatingColumnWidth());
    // The grid's current index starts on row 0, column 1; the details follow CurrentBookmark, not
    // this index.
    if (!m_c.BookmarkListing.isEmpty())
        m_grid->setCurrentIndex(m_gridModel->index(0, 1));
    // During an edit the fields hold the user's typing and are not overwritten.
    if (!m_editing)
        ShowDetails();
    Refresh();
}

void THotWebForm::ShowDetails()
{
    const bool valid = m_c.IsValidBookmark(m_c.CurrentBookmark);
    // b needs an object to bind to when no bookmark is valid; every field below checks valid
    // first.
    const rhotweb none;
    const rhotweb &b = valid ? m_c.Bookmarks[m_c.CurrentBookmark] : none;
    const DisplayFormats &formats = m_ctx.Work.Formats();
    const auto date = [&formats](double serial) {
        // A NaN or infinite serial, or one whose whole part is 0 such as 0.4, means no date and
        // shows blank.
        if (!std::isfinite(serial) || qint64(serial) == 0)
            return QString();
        return formats.FormatDateTime(QStringLiteral("ddd, d mmmm yyyy"), SerialToDateTime(serial));
    };
    m_name->setText(valid ? HotWebText(b.Name) : QString());
    m_url->setText(valid ? HotWebText(b.Url) : QString());
    m_rating->setText(valid ? QString::number(b.Rating) : QString());
    m_created->setText(valid ? date(b.Created) : QString());
    m_visited->setText(valid ? date(b.LastVisited) : QString());
    QString description = valid ? HotWebText(b.Description) : QString();
    // CRLF line ends in the stored description become single newlines in the editor.
    description.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_description->setPlainText(description);
    findChild<QLabel *>(QStringLiteral("RatingValue"))
        ->setText(valid ? QString::number(b.Rating) + u'%' : QString());
}

void THotWebForm::SetEditing(bool editing)
{
    m_editing = editing;
    // The fields stay in place; only their read-only state follows the mode.
    for (QLineEdit *e : {m_name, m_url, m_rating})
        e->setReadOnly(!editing);
    m_description->setReadOnly(!editing);
    Refresh();
}

HotWebCommandState THotWebForm::CommandState() const
{
    HotWebCommandState s;
    s.FolderSelected = CurrentNode() >= 0;
    // A bookmark counts as current only while the listing is non-empty and CurrentBookmark is
    // valid.
    const bool current = !m_c.BookmarkListing.isEmpty() && m_c.IsValidBookmark(m_c.CurrentBookmark);
    s.AddBookmark = !m_editing && s.FolderSelected;
    s.EditBookmark = !m_editing && current;
    // Delete is offered exactly when Edit is.
    s.DeleteBookmark = s.EditBookmark;
    s.Modified = m_c.HotWebModified;
    s.Sort = m_sort;
    s.ShowDetails = m_showDetails;
    s.ShowRating = m_gridModel->ShowRating;
    s.ShowUrl = m_gridModel->ShowUrl;
    return s;
}

void THotWebForm::Refresh()
{
    const HotWebCommandState s = CommandState();
    m_foldersHeader->setText(tr(" HotWeb folders: ") + QString::number(m_c.Tree.Count()));
    // With two or more selected the header shows the selection, e.g. " Selected: 3"; otherwise the
    // number listed.
    m_bookmarksHeader->setText(m_c.SelectedCount >= 2
                                   ? tr(" Selected: ") + QString::number(m_c.SelectedCount)
                                   : tr(" HotWeb Bookmarks: ") +
                                         QString::number(m_c.BookmarkListing.size()));
    m_add->setEnabled(s.AddBookmark);
    m_edit->setEnabled(s.EditBookmark);
    m_delete->setEnabled(s.DeleteBookmark);
    m_goToUrl->setEnabled(s.EditBookmark);
    // Open-with needs the context's program starter as well as a current bookmark.
    for (QAction *a : std::as_const(m_openWithActions))
        a->setEnabled(s.EditBookmark && bool(m_ctx.StartProgram));
    // Get-URL needs the context's browser access as well as a folder.
    for (QAction *a : std::as_const(m_getUrlActions))
        a->setEnabled(s.AddBookmark && m_ctx.Browsers);
    m_save->setEnabled(m_editing);
    m_cancel->setEnabled(m_editing);
    for (QPushButton *b : {m_folderIcon, m_folderEdit, m_folderDelete})
        b->setEnabled(s.FolderSelected);
    const bool searchable = !m_search->text().isEmpty();
    m_findFirst->setEnabled(searchable);
    m_findNext->setEnabled(searchable);
    m_details->setVisible(m_showDetails);
    m_showDetailsAction->setChecked(m_showDetails);
    m_showRatingAction->setChecked(s.ShowRating);
    m_showUrlAction->setChecked(s.ShowUrl);
    m_showTitleAction->setChecked(!s.ShowUrl);
    // Checking inside the exclusive group unchecks the other sort items.
    m_sortActions[int(m_sort)]->setChecked(true);
    // Listeners get the same state the buttons were set from.
    Q_EMIT CommandStateChanged(s);
}

void THotWebForm::OpenRow(int row)
{
    // -1 for a row outside the listing.
    const int position = m_c.BookmarkOfRow(row);
    if (position < 0)
        return;
    // Without an OpenAddress hook nothing opens, yet the visit is still recorded.
    if (m_ctx.OpenAddress)
        m_ctx.OpenAddress(HotWebText(m_c.Bookmarks[position].Url));
    m_c.MarkVisited(position, m_ctx.Work.GetClock().NowSerial());
    // The details are redrawn only when they show this bookmark and are not being edited, so the
    // new visit date appears.
    if (position == m_c.CurrentBookmark && !m_editing)
        ShowDetails();
    Refresh();
}

// --- File -----------------------------------------------------------------

bool THotWebForm::AskToSave()
{
    // An unchanged collection needs no question.
    if (!m_c.HotWebModified)
        return true;
    const int answer = m_ctx.Prompts.AskYesNoCancel(
        Prompter::Confirmation, tr("Do you want to save changes to ") + m_c.HotWebFileName,
        CloseTopic);
    // Cancel stops the caller; Yes returns whether the save worked, so a failed save stops it too;
    // No goes on and drops the changes.
    if (answer == Prompter::Cancel)
        return false;
    if (answer == Prompter::Yes)
        return SaveFile();
    return true;
}

bool THotWebForm::WriteTo(const QString &path)
{
    const SaveResult result = m_c.SaveHotWebFile(path);
    if (!result.Ok)
        Warn(result.Error);
    // Read back after the save whether or not it worked, as SaveHotWebFile may have changed the
    // file name.
    m_tree->setStatusTip(m_c.HotWebFileName);
    Refresh();
    return result.Ok;
}

void THotWebForm::NewFile()
{
    // New and Open are both refused during an edit or when the save question is cancelled.
    if (m_editing || !AskToSave())
        return;
    m_c.NewCollection();
    ReloadTree(true);
}

void THotWebForm::OpenFile()
{
    if (m_editing || !AskToSave())
        return;
    const QString folder = m_c.HotWebFilePath;
    // The context's chooser, when given, replaces the Qt dialog; both start in the collection's
    // folder.
    const QString path = m_ctx.ChooseFile
                             ? m_ctx.ChooseFile(this, false, folder)
                             : QFileDialog::getOpenFileName(this, tr("Open"), folder,
                                                            tr("HotWeb bookmark files (*.hwb)"));
    if (path.isEmpty())
        return;
    // Only Loaded changes the view; every other outcome keeps the current collection and warns.
    const HotWebLoadResult result = m_c.LoadHotWebFile(path);
    switch (result.Status) {
    case HotWebLoad::Loaded:
        ReloadTree(true);
        break;
    case HotWebLoad::Missing:
        // Missing brings no message of its own, so the path is named here.
        Warn(tr("%1 does not exist.").arg(QDir::toNativeSeparators(path)));
        break;
    case HotWebLoad::Unreadable:
    case HotWebLoad::TooLarge:
    case HotWebLoad::Foreign:
        Warn(result.Message);
        break;
    }
}

bool THotWebForm::SaveFile()
{
    // An untitled collection has no path yet, so it goes through Save As.
    if (m_c.IsUntitled())
        return SaveFileAs();
    return WriteTo(m_c.ResolvePath(m_c.HotWebFileName));
}

bool THotWebForm::SaveFileAs()
{
    const QString folder = m_c.HotWebFilePath;
    QString path = m_ctx.ChooseFile ? m_ctx.ChooseFile(this, true, folder)
                                    : QFileDialog::getSaveFileName(this, tr("Save as"), folder,
                                                                   tr("HotWeb bookmarks (*.hwb)"));
    if (path.isEmpty())
        return false;
    // "bookmarks" becomes "bookmarks.hwb"; "bookmarks.old" keeps its suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".hwb");
    return WriteTo(path);
}

// --- Folders --------------------------------------------------------------

void THotWebForm::AddFolder()
{
    QString why;
    // Gets the new node, or a negative value with the reason in why; AddSubFolder passes true here
    // instead.
    const int node = m_c.AddFolder(CurrentNode(), false, &why);
    if (node < 0) {
        Warn(why);
        return;
    }
    ReloadTree(false);
    FocusNode(node);
    // The new folder opens straight into rename so the user names it.
    m_tree->edit(m_treeModel->IndexOf(node));
}

void THotWebForm::AddSubFolder()
{
    QString why;
    const int parent = CurrentNode();
    const int node = m_c.AddFolder(parent, true, &why);
    if (node < 0) {
        Warn(why);
        return;
    }
    ReloadTree(false);
    // The parent is opened so the new child is visible; with no focused folder there is nothing to
    // open.
    if (parent >= 0)
        m_tree->expand(m_treeModel->IndexOf(parent));
    FocusNode(node);
    m_tree->edit(m_treeModel->IndexOf(node));
}

void THotWebForm::RenameFolder()
{
    if (CurrentNode() >= 0)
        m_tree->edit(m_tree->currentIndex());
}

void THotWebForm::DeleteFolder()
{
    const int node = CurrentNode();
    if (node < 0)
        return;
    if (m_ctx.Prompts.AskYesNo(Prompter::Confirmation,
                               tr("Are you sure you want to remove this folder."),
                               DeletingTopic) != Prompter::Yes)
        return;
    // Read before the deletion, while the node still exists, so focus can move to the parent
    // afterwards.
    const int parent = m_c.Tree.ParentOf(node);
    m_c.DeleteFolder(node);
    ReloadTree(false);
    // A top-level folder has no parent; ReloadTree has already chosen the focus then.
    if (parent >= 0)
        FocusNode(parent);
}

void THotWebForm::ChooseFolderLook()
{
    const int node = CurrentNode();
    if (node < 0)
        return;
    const int position = m_c.FolderPositionOf(node);
    TFolderImportance dialog(m_c.Folders[position].Icon, this);
    if (Run(dialog) == QDialog::Accepted) {
        // Icon and importance are taken together, only on OK.
        m_c.SetFolderLook(position, dialog.Icon(), dialog.Importance());
        findChild<QLabel *>(QStringLiteral("ImportanceValue"))
            ->setText(QString::number(m_c.Folders[position].Importance) + u'%');
    }
    // The tree draws folder icons, so it repaints; after Cancel this redraws the same icons.
    m_tree->viewport()->update();
    Refresh();
}

// --- Bookmarks ------------------------------------------------------------

void THotWebForm::AddBookmark()
{
    // Needs a focused node and the collection's current folder; during an edit the call does
    // nothing.
    if (m_editing || CurrentNode() < 0 || !m_c.HasCurrentFolder())
        return;
    SetShowDetails(true);
    // Tells SaveEdit to create a bookmark rather than change an existing one.
    m_editingExisting = false;
    m_name->clear();
    m_url->clear();
    // A new bookmark starts at rating 0 and today's date; the visit date stays blank.
    m_rating->setText(QStringLiteral("0"));
    m_description->clear();
    m_created->setText(m_ctx.Work.Formats().FormatDateTime(QStringLiteral("ddd, d mmmm yyyy"),
                                                           m_ctx.Work.GetClock().Today()));
    m_visited->clear();
    SetEditing(true);
    m_name->setFocus();
}

void THotWebForm::EditBookmark()
{
    if (m_editing || !m_c.IsValidBookmark(m_c.CurrentBookmark))
        return;
    SetShowDetails(true);
    // Records which bookmark is being changed; the fields already hold its values from
    // ShowDetails.
    m_c.EditedBookmark = m_c.CurrentBookmark;
    m_editingExisting = true;
    SetEditing(true);
    m_name->setFocus();
}

void THotWebForm::SaveEdit()
{
    if (!m_editing)
        return;
    BookmarkFields fields;
    fields.Name = m_name->text();
    fields.Url = m_url->text();
    // Text the validator allows but toInt cannot read, such as "" or "-", becomes 0.
    fields.Rating = m_rating->text().toInt();
    fields.Description = m_description->toPlainText();
    QString why;
    // The first argument is true for a new bookmark; a negative position means the collection
    // refused, with a reason in why when it has one.
    const int position =
        m_c.SaveBookmark(!m_editingExisting, fields, m_ctx.Work.GetClock().NowSerial(), &why);
    if (position < 0) {
        if (!why.isEmpty())
            Warn(why);
        // Edit mode stays on so the user can correct the fields.
        return;
    }
    m_editing = false;
    SetEditing(false);
    // Set before FillListing, which then shows this bookmark's details.
    m_c.CurrentBookmark = position;
    FillListing();
    const int row = m_c.RowOfBookmark(position);
    // A bookmark not in the listing leaves the grid on its first row.
    if (row >= 0)
        m_grid->setCurrentIndex(m_gridModel->index(row, 1));
    ShowDetails();
    m_grid->setFocus();
    Refresh();
}

void THotWebForm::CancelEdit()
{
    if (!m_editing)
        return;
    SetEditing(false);
    // Nothing was written yet; reloading the fields from the current bookmark drops what was
    // typed.
    ShowDetails();
}

void THotWebForm::DeleteBookmarks()
{
    // Needs a selection and a valid current bookmark; the whole selection is deleted, not just the
    // current one.
    if (m_editing || m_c.SelectedCount <= 0 || !m_c.IsValidBookmark(m_c.CurrentBookmark))
        return;
    if (m_ctx.Prompts.AskYesNo(Prompter::Confirmation,
                               tr("Are you sure you want to remove the selected bookmarks."),
                               DeletingTopic) != Prompter::Yes)
        return;
    m_c.DeleteSelectedBookmarks();
    FillListing();
    ShowDetails();
}

void THotWebForm::ChangeMarkerIcon()
{
    if (!m_c.IsValidBookmark(m_c.CurrentBookmark))
        return;
    const rhotweb &b = m_c.Bookmarks[m_c.CurrentBookmark];
    TIconsForm dialog(HotWebText(b.Name), b.MarkerIcon, this);
    if (Run(dialog) == QDialog::Accepted)
        m_c.SetMarkerIcon(m_c.CurrentBookmark, dialog.Marker());
    // Repainted after Cancel as well.
    m_gridModel->Repaint();
    Refresh();
}

void THotWebForm::CopyUrl()
{
    if (m_c.IsValidBookmark(m_c.CurrentBookmark))
        QGuiApplication::clipboard()->setText(HotWebText(m_c.Bookmarks[m_c.CurrentBookmark].Url));
}

void THotWebForm::SelectAll()
{
    m_c.SetAllSelected(true);
    m_gridModel->Repaint();
    Refresh();
}

void THotWebForm::DeselectAll()
{
    m_c.SetAllSelected(false);
    m_gridModel->Repaint();
    Refresh();
}

void THotWebForm::DeleteDuplicates()
{
    if (m_editing)
        return;
    if (m_ctx.Prompts.AskYesNo(Prompter::Confirmation,
                               tr("Are you sure you want to remove duplicated bookmarks?")) !=
        Prompter::Yes)
        return;
    // The listing is rebuilt only when something was removed.
    if (m_c.DeleteDuplicateBookmarks() > 0) {
        FillListing();
        ShowDetails();
    }
    Refresh();
}

void THotWebForm::GoToUrl()
{
    if (!m_c.IsValidBookmark(m_c.CurrentBookmark))
        return;
    // Goes through OpenRow so the visit is recorded; an unlisted bookmark gives row -1 and OpenRow
    // does nothing.
    OpenRow(m_c.RowOfBookmark(m_c.CurrentBookmark));
}

void THotWebForm::AddFromBrowser()
{
    // Checked first so the user learns why nothing happens, even during an edit.
    if (CurrentNode() < 0 || !m_c.HasCurrentFolder()) {
        Warn(tr("Please add or select a HotWeb folder first"));
        return;
    }
    // An open edit or a query still running makes the request do nothing.
    if (m_editing || m_asking)
        return;
    if (!m_ctx.Browsers) {
        // Without browser access the capture is left to whoever listens to the signal.
        Q_EMIT AddFromBrowserRequested();
        return;
    }
    // The browsers answer in their own time; the window stays live.
    m_asking = true;
    // Answers arrive later; the button stays off and m_asking blocks the tray and menu items until
    // the callback runs.
    m_fromBrowser->setEnabled(false);
    AskBrowsersInOrder(*m_ctx.Browsers, this, [this](const CaptureResult &answer) {
        m_asking = false;
        m_fromBrowser->setEnabled(true);
        // A note appears only when the page came from a browser's session file; otherwise any
        // earlier note is hidden.
        ShowCaptureNote(answer.From && answer.FromSessionFile ? SessionFileNotice(*answer.From)
                                                              : QString());
        AddCapturedPage(answer);
    });
}

void THotWebForm::AddCapturedPage(const CaptureResult &answer)
{
    // While the browsers were asked the folder may have changed or an edit begun, so the
    // conditions are checked again.
    if (m_editing || CurrentNode() < 0 || !m_c.HasCurrentFolder())
        return;
    AddBookmark();
    // AddBookmark may have refused, leaving edit mode off.
    if (!m_editing)
        return;
    const CaptureResult r = CheckCapturedPage(answer, m_c);
    if (r.Status != CaptureStatus::Captured) {
        // The message and each reason are joined by blank lines.
        QString text = r.Message;
        for (const QString &why : r.Details)
            text += QStringLiteral("\n\n") + why;
        m_ctx.Prompts.ShowNotice(Prompter::Information, text);
        // The empty new bookmark is abandoned.
        CancelEdit();
        return;
    }
    m_name->setText(r.Page.Title);
    m_url->setText(r.Page.Url);
    // Saved at once; SaveEdit leaves edit mode only on success.
    SaveEdit();
    if (!m_editing && m_c.IsValidBookmark(m_c.EditedBookmark)) {
        m_c.MarkVisited(m_c.EditedBookmark, m_ctx.Work.GetClock().NowSerial());
        ShowDetails();
        Refresh();
    }
}

void THotWebForm::ShowCaptureNote(const QString &text)
{
    m_captureNote->setText(text);
    m_captureNote->setVisible(!text.isEmpty());
}

void THotWebForm::GetUrlFrom(BrowserIndex browser)
{
    if (m_editing || m_asking)
        return;
    // Without browser access the command just opens an empty new bookmark.
    if (!m_ctx.Browsers) {
        AddBookmark();
        return;
    }
    m_asking = true;
    QueryOneBrowser(*m_ctx.Browsers, browser, this,
                    [this, browser](const BrowserPage &page, const BrowserAnswer &answer) {
                        m_asking = false;
                        // The note says a session file was read, or why the browser gave nothing;
                        // an empty reason hides it.
                        ShowCaptureNote(answer.FromSessionFile ? SessionFileNotice(browser)
                                                               : answer.Why);
                        // An edit started while waiting is left alone.
                        if (m_editing)
                            return;
                        AddBookmark();
                        if (!m_editing)
                            return;
                        m_name->setText(page.Title);
                        // The fields are filled but not saved; the user checks them and presses
                        // Save.
                        m_url->setText(page.Url);
                    });
}

void THotWebForm::OpenWith(BrowserIndex browser)
{
    if (!m_c.IsValidBookmark(m_c.CurrentBookmark) || !m_ctx.StartProgram)
        return;
    const QString program = FindBrowserProgram(browser);
    const QString address = HotWebText(m_c.Bookmarks[m_c.CurrentBookmark].Url);
    // An empty program means the browser was not found; a failed start gets the same warning.
    if (program.isEmpty() || !m_ctx.StartProgram(program, {address}))
        Warn(tr("%1 could not be started: it was not found on the search path.")
                 .arg(QCoreApplication::translate("HotWeb", BrowserAt(browser).Caption)));
}

QString THotWebForm::AskSource(std::optional<HotWebSource> kind, const QString &start)
{
    // The context's chooser, when given, serves every kind, export included.
    if (m_ctx.ChooseSource)
        return m_ctx.ChooseSource(this, kind, start);
    // No kind means export, which asks for a file to write.
    if (!kind)
        return QFileDialog::getSaveFileName(this, tr("Export to HTML"), start,
                                            tr("HTML bookmark files (*.html *.htm)"));
    switch (*kind) {
    case HotWebSource::Favorites:
        // Favorites are a folder of files, so a directory is chosen.
        return QFileDialog::getExistingDirectory(this, tr("Import from Favorites folder"), start);
    case HotWebSource::Netscape:
        return QFileDialog::getOpenFileName(this, tr("Import from Netscape"), start,
                                            tr("Netscape bookmarks (*.htm *.html);;All files (*)"));
    case HotWebSource::Opera:
        return QFileDialog::getOpenFileName(this, tr("Import from Opera"), start,
                                            tr("Opera bookmarks (*.adr);;All files (*)"));
    case HotWebSource::Firefox:
        return QFileDialog::getOpenFileName(this, tr("Import from Firefox"), start,
                                            tr("Firefox bookmarks (places.sqlite);;All files (*)"));
    case HotWebSource::Chromium:
        return QFileDialog::getOpenFileName(this, tr("Import from Chromium"), start,
                                            tr("Chromium bookmarks (Bookmarks);;All files (*)"));
    }
    return {};
}

void THotWebForm::ImportFrom(HotWebSource kind)
{
    if (m_editing)
        return;
    const QString path = AskSource(kind, ImportDialogStart(kind, QDir::homePath()));
    if (path.isEmpty())
        return;
    // Imported folders get ids from the collection's NextFolderId on.
    HotWebImportResult r =
        ImportHotWebSource(kind, path, m_c.NextFolderId, m_ctx.Work.GetClock().NowSerial());
    switch (r.Status) {
    case HotWebImport::Imported: {
        // Copied before r is moved into AdoptImport.
        const QString notice = r.Notice;
        AdoptImport(m_c, std::move(r));
        // The tree is rebuilt, dropping the old focus and opened folders.
        CollectionReplaced();
        if (!notice.isEmpty())
            m_ctx.Prompts.ShowNotice(Prompter::Information, notice);
        break;
    }
    case HotWebImport::Missing:
        // A source that cannot be found passes without a message.
        break;
    case HotWebImport::Foreign:
        m_ctx.Prompts.ShowNotice(Prompter::Information, r.Message);
        break;
    case HotWebImport::Unreadable:
    case HotWebImport::TooLarge:
        Warn(r.Message);
        break;
    }
}

void THotWebForm::ExportToHtml()
{
    // Suggests bookmarks.html in the home folder.
    const QString start = QDir(QDir::homePath()).filePath(QStringLiteral("bookmarks.html"));
    const QString path = AskSource(std::nullopt, start);
    if (path.isEmpty())
        return;
    if (const SaveResult r = ExportNetscapeFile(m_c, path); !r.Ok)
        Warn(r.Error);
}

void THotWebForm::CollectionReplaced()
{
    ReloadTree(true);
    Refresh();
}

void THotWebForm::SetHotWebPassword()
{
    // true asks twice; the dialog's accept stays open until both entries match.
    TPasswordForm dialog(true, this);
    if (Run(dialog) != QDialog::Accepted)
        return;
    // The password goes to the workspace's store, not into the bookmark file.
    const SaveResult result = ::SetHotWebPassword(m_ctx.Work.Store(), dialog.Password());
    if (!result.Ok)
        Warn(result.Error);
}

// --- Search ---------------------------------------------------------------

void THotWebForm::FindFirst()
{
    // The search is the collection's; no hit leaves everything as it is.
    ShowFound(m_c.FindFirst(m_search->text()));
}

void THotWebForm::FindNext()
{
    ShowFound(m_c.FindNext(m_search->text()));
}

void THotWebForm::ShowFound(const std::optional<BookmarkHit> &hit)
{
    if (!hit)
        return;
    // The hit's folder is focused first, which refills the listing so its row exists.
    FocusNode(hit->Node);
    // During an edit only the folder changes; the edited bookmark stays current.
    if (m_editing)
        return;
    m_c.CurrentBookmark = m_c.EditedBookmark = hit->Bookmark;
    ShowDetails();
    const int row = m_c.RowOfBookmark(hit->Bookmark);
    if (row >= 0)
        m_grid->setCurrentIndex(m_gridModel->index(row, 1));
    Refresh();
}

// --- View -----------------------------------------------------------------

void THotWebForm::SetSort(BookmarkSort sort)
{
    m_sort = sort;
    // The order comes from FillBookmarkListing, so the listing is refilled.
    FillListing();
}

void THotWebForm::SetShowDetails(bool shown)
{
    m_showDetails = shown;
    Refresh();
}

void THotWebForm::SetShowRating(bool shown)
{
    m_gridModel->ShowRating = shown;
    // Turning the rating on or off changes the columns and their widths, so the listing is
    // rebuilt, not just repainted.
    FillListing();
}

void THotWebForm::SetShowUrl(bool url)
{
    m_gridModel->ShowUrl = url;
    // Only the text shown changes, so a repaint is enough.
    m_gridModel->Repaint();
    Refresh();
}

void THotWebForm::closeEvent(QCloseEvent *event)
{
    if (m_editing) {
        m_ctx.Prompts.ShowNotice(
            Prompter::Warning,
            tr("To keep the integrity of your data, please Save or Cancel your current edit."),
            SaveOrCancelTopic);
        // Ignoring keeps the window open with the edit intact.
        event->ignore();
        return;
    }
    // A save that fails or is cancelled keeps the window open: the changes
    // would otherwise be lost at the program's end.
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    event->accept();
}
