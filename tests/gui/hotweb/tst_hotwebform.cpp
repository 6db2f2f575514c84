// The bookmark manager window on the offscreen platform: folders, bookmarks,
// the details panel, sorting, deleting with its questions, saving, reopening
// and the questions on close.

#include "base/core/settingskeys.h"
#include "base/core/userpasswords.h"
#include "base/hotweb/hotwebaccess.h"
#include "gui/core/toolstores.h"
#include "gui/hotweb/hotwebdialogs.h"
#include "gui/hotweb/hotwebform.h"
#include "gui/hotweb/hotwebmodels.h"
#include "support/fakeclock.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "support/testworkspace.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace {

// Builds one fixture line by joining the fields with the \x02 byte and ending it with CRLF; a
// bookmark line also gets one more \x02 before the line end, so Line({"a","b"}, true) gives
// "a\x02b\x02\r\n" and Line({"a","b"}, false) gives "a\x02b\r\n".
QByteArray Line(const QByteArrayList &fields, bool bookmark)
{
    return fields.join('\x02') + (bookmark ? "\x02" : "") + "\r\n";
}

// A folder line starts with ">", then the level, the id and the name, followed by three fixed
// fields; Folder(2, "Inner", 1) gives ">\x021\x022\x02Inner\x020\x020\x02-1\r\n". A level of 1
// puts the folder under the level-0 folder written before it in the fixture.
QByteArray Folder(int id, const QByteArray &name, int level = 0)
{
    return Line({">", QByteArray::number(level), QByteArray::number(id), name, "0", "0", "-1"},
                false);
}

// A bookmark line starts with "+", the owning folder id, the name, the url and the rating, then
// four zero fields, the creation value and an empty last field. Because bookmark lines end with an
// extra separator, every line here ends in "\x02\x02\r\n". The tests set the rating and the
// creation value to make the sort orders differ.
QByteArray Bookmark(int folder, const QByteArray &name, const QByteArray &url, int rating = 0,
                    int created = 0)
{
    return Line({"+", QByteArray::number(folder), name, url, QByteArray::number(rating), "0", "0",
                 "0", "0", QByteArray::number(created), ""},
                true);
}

// Collects what one test needs and records what the form asks of its host. C++ initialises members
// in declaration order, so dir and clock must stay declared before work, and work before tools:
// the constructor and tools{work} read them, and moving them lower would hand over objects that
// are not yet built.
struct Harness
{
    Harness() : work(TestEnvironment(dir.path()), clock) {}

    // Each callback in the context writes into a field of this harness, so a test can check
    // afterwards which help topics were shown, which addresses were opened and how often a file
    // name was asked for.
    std::unique_ptr<THotWebForm> Open()
    {
        HotWebContext ctx{
            work,
            tools.HotWeb(),
            prompter,
            [this](const QString &t) { topics << t; },
            [this](const QString &url) {
                // The open callback records the address and reports success, and no real browser
                // is started.
                opened << url;
                return true;
            },
            [this](QWidget *, bool save, const QString &) {
                // Each file-name request stores its save flag, so a save-as shows up as true in
                // asked; the reply is whatever the test put in chosen beforehand.
                asked << save;
                return chosen;
            },
            [this](QDialog &d) { return dialog ? dialog(d) : int(QDialog::Rejected); },
            {},
            nullptr,
            {}};
        // The form is given a fixed size and shown, so its views get real geometry and visualRect
        // returns cells that mouse clicks can hit.
        auto w = std::make_unique<THotWebForm>(ctx);
        w->resize(900, 640);
        w->show();
        return w;
    }

    // Writes the bytes to fixture.hwb in the temporary directory and loads them into the shared
    // HotWeb store. qFatal stops the run when the fixture does not load, so a broken fixture
    // cannot pass as an empty collection. The path is returned so a test can compare the file's
    // bytes later.
    QString Load(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("fixture.hwb"));
        WriteWholeFile(path, bytes);
        if (tools.HotWeb().LoadHotWebFile(path).Status != HotWebLoad::Loaded)
            qFatal("fixture did not load");
        return path;
    }

    QTemporaryDir dir;
    FakeClock clock;
    Workspace work;
    ToolStores tools{work};
    ScriptedPrompter prompter;
    QStringList topics;
    QStringList opened;
    // One entry per file-name request, holding the save flag passed to that request.
    QList<bool> asked;
    QString chosen;
    // Runs any dialog the form opens; while it is empty, every dialog counts as rejected.
    std::function<int(QDialog &)> dialog;
};

// Reads the displayed text of one grid column across all rows of the view's model, so the result
// follows the current sort and folder. The tests use column 1 for names and column 2 for ratings.
QStringList GridColumn(QWidget *w, int column)
{
    auto *grid = Child<QTableView>(w, QStringLiteral("dg"));
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

// Clicks column 1 rather than column 0, because a click on column 0 opens the bookmark's address
// (see findFirstByAddress). Shift and Control modifiers extend or toggle the selection.
void ClickRow(QWidget *w, int row, Qt::KeyboardModifiers keys = {})
{
    auto *grid = Child<QTableView>(w, QStringLiteral("dg"));
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, keys, cell.center());
}

// Triggers the form's action by object name directly, without going through a menu.
void Trigger(QWidget *w, const char *action)
{
    Child<QAction>(w, QString::fromLatin1(action))->trigger();
}

QString Text(QWidget *w, const char *label)
{
    return Child<QLabel>(w, QString::fromLatin1(label))->text();
}

} // namespace

// Every slot builds its own Harness, so no store, file or prompter state carries over from one
// test to the next.
class TestHotWebForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Build a collection from nothing, save it, start anew and open it again.
    void buildSaveAndReopen()
    {
        Harness h;
        h.tools.HotWeb().NewCollection();
        auto w = h.Open();
        QCOMPARE(Text(w.get(), "FoldersHeader"), QStringLiteral(" HotWeb folders: 0"));
        // With no folder there is nothing a bookmark could be added to, so the button is disabled.
        QVERIFY(!Child<QPushButton>(w.get(), QStringLiteral("BookmarkAdd"))->isEnabled());

        QTest::mouseClick(Child<QPushButton>(w.get(), QStringLiteral("FolderAdd")), Qt::LeftButton);
        auto *tree = Child<QTreeView>(w.get(), QStringLiteral("vst"));
        // A new folder becomes the current one and gets the default name, and an in-place editor
        // opens on it.
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("New folder 1"));
        // The name is typed in place.
        auto *editor = tree->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("News"));
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY_COMPARE waits, because the typed name may reach the model only after further event
        // processing.
        QTRY_COMPARE(tree->currentIndex().data().toString(), QStringLiteral("News"));
        QCOMPARE(Text(w.get(), "FoldersHeader"), QStringLiteral(" HotWeb folders: 1"));

        QTest::mouseClick(Child<QPushButton>(w.get(), QStringLiteral("BookmarkAdd")),
                          Qt::LeftButton);
        QVERIFY(w->IsEditing());
        // While a bookmark is being edited, a second add is blocked.
        QVERIFY(!Child<QPushButton>(w.get(), QStringLiteral("BookmarkAdd"))->isEnabled());
        QTest::keyClicks(Child<QLineEdit>(w.get(), QStringLiteral("SiteName")),
                         QStringLiteral("Paper"));
        QTest::keyClicks(Child<QLineEdit>(w.get(), QStringLiteral("SiteUrl")),
                         QStringLiteral("http://paper.example/"));
        auto *rating = Child<QLineEdit>(w.get(), QStringLiteral("SiteRating"));
        rating->clear();
        QTest::keyClicks(rating, QStringLiteral("250x"));
        // The rating field takes only digits, so typing "250x" leaves "250", which the grid and
        // the details panel both show as "250%".
        QCOMPARE(rating->text(), QStringLiteral("250"));
        Child<QPlainTextEdit>(w.get(), QStringLiteral("SiteDescription"))
            ->setPlainText(QStringLiteral("first\nsecond"));
        QTest::mouseClick(Child<QPushButton>(w.get(), QStringLiteral("BookmarkSave")),
                          Qt::LeftButton);
        QVERIFY(!w->IsEditing());
        QCOMPARE(GridColumn(w.get(), 1), QStringList{QStringLiteral("Paper")});
        QCOMPARE(GridColumn(w.get(), 2), QStringList{QStringLiteral("250%")});
        QCOMPARE(Text(w.get(), "BookmarksHeader"), QStringLiteral(" HotWeb Bookmarks: 1"));
        QCOMPARE(Text(w.get(), "RatingValue"), QStringLiteral("250%"));
        QVERIFY(!Text(w.get(), "CreatedOn").isEmpty());
        // Saving the bookmark marks the collection as changed; the file save below clears that
        // mark again.
        QVERIFY(h.tools.HotWeb().HotWebModified);

        // An untitled collection is saved under a chosen name.
        h.chosen = h.dir.filePath(QStringLiteral("mine"));
        Trigger(w.get(), "HwSave");
        // An untitled collection asks for a name once, with the save flag set. The chosen name has
        // no extension, so the file is written as mine.hwb.
        QCOMPARE(h.asked, QList<bool>{true});
        const QString saved = h.dir.filePath(QStringLiteral("mine.hwb"));
        QVERIFY(QFileInfo::exists(saved));
        QVERIFY(!h.tools.HotWeb().HotWebModified);
        // The newline in the description is written as the bytes \x06\x05, and the line ends in
        // the bookmark's trailing separator.
        QVERIFY(ReadWholeFile(saved).contains("first\x06\x05second\x02\r\n"));

        Trigger(w.get(), "HwNewFile");
        // Because nothing was left unsaved, starting a new collection asks no question.
        QCOMPARE(h.prompter.CallCount(), 0); // nothing unsaved: no question
        QCOMPARE(Text(w.get(), "FoldersHeader"), QStringLiteral(" HotWeb folders: 0"));

        h.chosen = saved;
        Trigger(w.get(), "HwOpenFile");
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("News"));
        QCOMPARE(GridColumn(w.get(), 1), QStringList{QStringLiteral("Paper")});
        // Selecting the row fills the details, which shows that the two-line description came back
        // through the file unchanged.
        ClickRow(w.get(), 0);
        QCOMPARE(Child<QPlainTextEdit>(w.get(), QStringLiteral("SiteDescription"))->toPlainText(),
                 QStringLiteral("first\nsecond"));

        // Edit keeps the bookmark in place and changes its fields.
        QTest::mouseClick(Child<QPushButton>(w.get(), QStringLiteral("BookmarkEdit")),
                          Qt::LeftButton);
        auto *name = Child<QLineEdit>(w.get(), QStringLiteral("SiteName"));
        name->setText(QStringLiteral("Daily paper"));
        QTest::mouseClick(Child<QPushButton>(w.get(), QStringLiteral("BookmarkSave")),
                          Qt::LeftButton);
        QCOMPARE(GridColumn(w.get(), 1), QStringList{QStringLiteral("Daily paper")});
        // Editing changes the existing entry, so the store still holds one bookmark.
        QCOMPARE(h.tools.HotWeb().Bookmarks.size(), 1);
        // No question reached the prompter without a scripted answer during the whole run.
        QCOMPARE(h.prompter.UnscriptedCount(), 0);
    }

    void sortByEachColumn_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("order");
        // The name order is case-sensitive: "B" (0x42) sorts before "a" (0x61), which sorts before
        // "b".
        QTest::newRow("name") << "HwSortName" << QStringList{"B", "a", "b"};
        // The URLs x, y and z belong to a, B and b, so sorting by URL gives that order.
        QTest::newRow("url") << "HwSortUrl" << QStringList{"a", "B", "b"};
        // The highest rating comes first, so B (20) leads, and of the two bookmarks rated 10, b
        // comes before a.
        QTest::newRow("rating") << "HwSortRating" << QStringList{"B", "b", "a"};
        // The creation values are 1 for B, 2 for a and 3 for b, sorted from lowest to highest.
        QTest::newRow("creation date") << "HwSortDate" << QStringList{"B", "a", "b"};
    }
    void sortByEachColumn()
    {
        QFETCH(QString, action);
        Harness h;
        h.Load(Folder(1, "F") + Bookmark(1, "b", "z", 10, 3) + Bookmark(1, "B", "y", 20, 1) +
               Bookmark(1, "a", "x", 10, 2));
        auto w = h.Open();
        Trigger(w.get(), action.toLatin1().constData());
        QFETCH(QStringList, order);
        QCOMPARE(GridColumn(w.get(), 1), order);
        // The sort action just triggered is shown as the checked choice.
        QVERIFY(Child<QAction>(w.get(), action)->isChecked());
    }

    // Click, shift-click and ctrl-click select rows; Delete asks first.
    void deleteSelectedBookmarks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Prompter::Yes);
        QTest::newRow("no") << int(Prompter::No);
    }
    void deleteSelectedBookmarks()
    {
        QFETCH(int, answer);
        Harness h;
        h.Load(Folder(1, "F") + Bookmark(1, "a", "u") + Bookmark(1, "b", "u") +
               Bookmark(1, "c", "u") + Bookmark(1, "d", "u") + Bookmark(1, "e", "u"));
        auto w = h.Open();
        // The click selects b and the shift-click extends the selection through d, giving b, c and
        // d; the ctrl-click then removes c, leaving b and d.
        ClickRow(w.get(), 1);
        ClickRow(w.get(), 3, Qt::ShiftModifier);
        // While rows are selected, the header shows the number selected instead of the bookmark
        // count.
        QCOMPARE(Text(w.get(), "BookmarksHeader"), QStringLiteral(" Selected: 3"));
        ClickRow(w.get(), 2, Qt::ControlModifier);
        QCOMPARE(Text(w.get(), "BookmarksHeader"), QStringLiteral(" Selected: 2"));
        h.prompter.Queue(answer);
        QTest::keyClick(Child<QTableView>(w.get(), QStringLiteral("dg")), Qt::Key_Delete);
        // Delete asks exactly one question, with a fixed text and help topic.
        QCOMPARE(h.prompter.CallCount(), 1);
        QCOMPARE(h.prompter.LastCall().text,
                 QStringLiteral("Are you sure you want to remove the selected bookmarks."));
        QCOMPARE(h.prompter.LastCall().helpTopic,
                 QStringLiteral("Application Dialog Messages/Deleting items.htm"));
        // Yes removes b and d, while No leaves all five; only Yes marks the collection as changed.
        const QStringList expected = answer == Prompter::Yes ? QStringList{"a", "c", "e"}
                                                             : QStringList{"a", "b", "c", "d", "e"};
        QCOMPARE(GridColumn(w.get(), 1), expected);
        QCOMPARE(h.tools.HotWeb().HotWebModified, answer == Prompter::Yes);
    }

    void deleteFolderBranch_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Prompter::Yes);
        QTest::newRow("no") << int(Prompter::No);
    }
    void deleteFolderBranch()
    {
        QFETCH(int, answer);
        Harness h;
        // Inner has level 1, so it lies under A and holds bookmark x; B is a second top-level
        // folder. The header counts all three folders, the nested one included.
        h.Load(Folder(1, "A") + Folder(2, "Inner", 1) + Bookmark(2, "x", "u") + Folder(3, "B"));
        auto w = h.Open();
        QCOMPARE(Text(w.get(), "FoldersHeader"), QStringLiteral(" HotWeb folders: 3"));
        h.prompter.Queue(answer);
        QTest::mouseClick(Child<QPushButton>(w.get(), QStringLiteral("FolderDelete")),
                          Qt::LeftButton);
        QCOMPARE(h.prompter.LastCall().text,
                 QStringLiteral("Are you sure you want to remove this folder."));
        // Yes removes A together with its whole branch (Inner and its bookmark), so one folder
        // remains; No keeps all three.
        QCOMPARE(Text(w.get(), "FoldersHeader"), answer == Prompter::Yes
                                                     ? QStringLiteral(" HotWeb folders: 1")
                                                     : QStringLiteral(" HotWeb folders: 3"));
        const QByteArray file = h.tools.HotWeb().EncodeHotWebFile();
        // Encoding the store shows whether Inner still exists, independent of what the view
        // displays.
        QCOMPARE(file.contains("Inner"), answer != Prompter::Yes);
    }

    // Closing: the edit in progress holds the window; unsaved changes ask.
    void closeQuestions_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        // An answer of -1 queues nothing: the edit in progress stops the close with a Warning
        // before any save question is asked.
        QTest::newRow("editing") << true << -1 << false << false;
        QTest::newRow("cancel") << false << int(Prompter::Cancel) << false << false;
        QTest::newRow("no") << false << int(Prompter::No) << true << false;
        QTest::newRow("yes") << false << int(Prompter::Yes) << true << true;
    }
    void closeQuestions()
    {
        QFETCH(bool, editing);
        QFETCH(int, answer);
        Harness h;
        const QString path = h.Load(Folder(1, "A"));
        const QByteArray before = ReadWholeFile(path);
        auto w = h.Open();
        // The dialog callback types 150 into the folder look dialog and accepts it. The form
        // stores 50 instead, and the result is a change that closing has to ask about.
        h.dialog = [](QDialog &d) {
            Child<QLineEdit>(&d, QStringLiteral("ImportanceValue"))->setText(QStringLiteral("150"));
            return int(QDialog::Accepted);
        };
        Trigger(w.get(), "HwFolderLook");
        QCOMPARE(h.tools.HotWeb().Folders[0].Importance, 50);
        QCOMPARE(Text(w.get(), "ImportanceValue"), QStringLiteral("50%"));
        if (editing)
            QTest::mouseClick(Child<QPushButton>(w.get(), QStringLiteral("BookmarkAdd")),
                              Qt::LeftButton);
        // The prompter is cleared so that CallCount counts only the question asked on close.
        h.prompter.Clear();
        if (answer >= 0)
            h.prompter.Queue(answer);
        QFETCH(bool, closes);
        // QWidget::close() returns false when the close event is ignored, that is, when the window
        // stays open.
        QCOMPARE(w->close(), closes);
        QCOMPARE(h.prompter.CallCount(), 1);
        if (editing) {
            QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Warning));
            QCOMPARE(h.prompter.LastCall().helpTopic,
                     QStringLiteral("Application Dialog Messages/Save or Cancel.htm"));
        } else {
            QCOMPARE(h.prompter.LastCall().variant, ScriptedPrompter::VariantYesNoCancel);
            QCOMPARE(h.prompter.LastCall().text, QStringLiteral("Do you want to save changes to ") +
                                                     h.tools.HotWeb().HotWebFileName);
        }
        QFETCH(bool, saved);
        // The file on disk differs from its bytes before opening only when Yes actually saved it.
        QCOMPARE(ReadWholeFile(path) != before, saved);
    }

    // A save that fails is a Warning; the window stays and nothing is lost.
    void failedSaveWarnsAndKeepsTheWindow()
    {
        Harness h;
        h.tools.HotWeb().NewCollection();
        auto w = h.Open();
        Trigger(w.get(), "HwAddFolder");
        // The directory in this path does not exist, so the save cannot be written.
        h.chosen = h.dir.filePath(QStringLiteral("no/such/folder/x.hwb"));
        Trigger(w.get(), "HwSave");
        QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Warning));
        QVERIFY(h.prompter.LastCall().text.contains(QStringLiteral("x.hwb")));
        // After the failed save, the collection is still marked as changed.
        QVERIFY(h.tools.HotWeb().HotWebModified);
        h.prompter.Clear();
        h.prompter.Queue(Prompter::Yes);
        // The Yes answer leads to another save attempt that fails the same way, so the window
        // refuses to close and the folder is kept.
        QVERIFY(!w->close()); // Yes, but the save failed
        QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Warning));
        QCOMPARE(h.tools.HotWeb().Folders.size(), 1);
    }

    // "Find first" finds a text that only an address holds, shows it bold
    // and selects its folder.
    void findFirstByAddress()
    {
        Harness h;
        // Only bookmark Beta's address contains "needle"; neither folder name nor bookmark name
        // does.
        h.Load(Folder(1, "A") + Bookmark(1, "Alpha", "http://one/") + Folder(2, "B") +
               Bookmark(2, "Beta", "http://needle/"));
        auto w = h.Open();
        QTest::keyClicks(Child<QLineEdit>(w.get(), QStringLiteral("SearchText")),
                         QStringLiteral("needle"));
        QTest::keyClick(Child<QLineEdit>(w.get(), QStringLiteral("SearchText")), Qt::Key_Return);
        auto *tree = Child<QTreeView>(w.get(), QStringLiteral("vst"));
        // The search moves the current folder to B and shows the matching bookmark's details.
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("B"));
        QCOMPARE(Child<QLineEdit>(w.get(), QStringLiteral("SiteName"))->text(),
                 QStringLiteral("Beta"));
        auto *grid = Child<QTableView>(w.get(), QStringLiteral("dg"));
        // A row that matches the search text is drawn in a bold font.
        QVERIFY(grid->model()->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
        // The Go cell opens the address and marks the visit.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, 0)).center());
        QCOMPARE(h.opened, QStringList{QStringLiteral("http://needle/")});
        // Bookmarks[1] is Beta in load order; its last-visited value is taken from the harness's
        // fake clock.
        QVERIFY(h.tools.HotWeb().Bookmarks[1].LastVisited > 0);
        QVERIFY(!Text(w.get(), "LastVisited").isEmpty());
    }

    // A bold rating (a row the search text matches) shows whole: the column
    // is as wide as the widest rating listed needs.
    void widestRatingShowsWhole()
    {
        Harness h;
        // The rating of -2000000000 gives the longest text of the three ratings.
        h.Load(Folder(1, "A") + Bookmark(1, "Big", "http://big/", 250) +
               Bookmark(1, "Small", "http://small/", 5) +
               Bookmark(1, "Low", "http://low/", -2000000000));
        auto w = h.Open();
        // "http" appears in every URL, so every row matches and uses the bold font.
        QTest::keyClicks(Child<QLineEdit>(w.get(), QStringLiteral("SearchText")),
                         QStringLiteral("http"));
        auto *grid = Child<QTableView>(w.get(), QStringLiteral("dg"));
        // The style's focus-frame horizontal margin plus 1 is the padding left on each side of the
        // text, so the needed width counts it twice.
        const int margin =
            grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex cell = grid->model()->index(row, 2);
            const QFont font = cell.data(Qt::FontRole).value<QFont>();
            QVERIFY(font.bold());
            // The width is measured with the cell's own bold font, since bold text is wider than
            // regular text.
            const int needed =
                QFontMetrics(font).horizontalAdvance(cell.data().toString()) + 2 * margin;
            QVERIFY2(grid->columnWidth(2) >= needed,
                     qPrintable(cell.data().toString() + QStringLiteral(" needs ") +
                                QString::number(needed)));
        }
    }

    // Dropping selected rows onto a folder moves them all; a folder dropped
    // onto another becomes its last child, never onto itself or its branch.
    void dragAndDrop()
    {
        Harness h;
        h.Load(Folder(1, "A") + Bookmark(1, "a1", "u") + Bookmark(1, "a2", "u") +
               Bookmark(1, "a3", "u") + Bookmark(1, "a4", "u") + Folder(2, "B") + Folder(3, "C"));
        auto w = h.Open();
        auto *tree = Child<QTreeView>(w.get(), QStringLiteral("vst"));
        QAbstractItemModel *model = tree->model();
        // Finds a folder by exact name anywhere in the tree and returns an invalid index when
        // there is no match.
        const auto folder = [model](const QString &name) {
            const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, name, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
            return found.isEmpty() ? QModelIndex() : found.first();
        };
        // Clicking row 0 and shift-clicking row 2 selects a1 to a3, leaving a4 unselected.
        ClickRow(w.get(), 0);
        ClickRow(w.get(), 2, Qt::ShiftModifier);
        QMimeData rows;
        rows.setData(QString::fromLatin1(BookmarkRowsMime), "0");
        // Dropping rows onto the folder they already belong to is refused.
        QVERIFY(!model->canDropMimeData(&rows, Qt::MoveAction, -1, 0, folder("A")));
        // Row 0 means a drop between B's children rather than onto B itself, and that is refused.
        QVERIFY(!model->canDropMimeData(&rows, Qt::MoveAction, 0, 0, folder("B"))); // beside
        model->dropMimeData(&rows, Qt::MoveAction, -1, 0, folder("B"));
        // The move completes through the event loop, so the check waits until A shows only a4.
        QTRY_COMPARE(GridColumn(w.get(), 1), QStringList{QStringLiteral("a4")});
        tree->setCurrentIndex(folder("B"));
        QCOMPARE(GridColumn(w.get(), 1), (QStringList{"a1", "a2", "a3"}));

        // Folder C onto B: B's last child; B onto C (now below it) is refused.
        tree->setCurrentIndex(folder("C"));
        const std::unique_ptr<QMimeData> node(model->mimeData({folder("C")}));
        // A folder cannot be dropped onto itself.
        QVERIFY(!model->canDropMimeData(node.get(), Qt::MoveAction, -1, 0, folder("C")));
        QVERIFY(model->canDropMimeData(node.get(), Qt::MoveAction, -1, 0, folder("B")));
        // The move is made on the tables once the view has finished the drop.
        model->dropMimeData(node.get(), Qt::MoveAction, -1, 0, folder("B"));
        // The wait lasts until the tree shows C under B.
        QTRY_COMPARE(folder("C").parent(), folder("B"));
        const std::unique_ptr<QMimeData> up(model->mimeData({folder("B")}));
        tree->setCurrentIndex(folder("B"));
        // B is now C's parent, and moving a folder into its own branch is refused.
        QVERIFY(!model->canDropMimeData(up.get(), Qt::MoveAction, -1, 0, folder("C")));
        QVERIFY(h.tools.HotWeb().HotWebModified);
        // The folder at index 2 now has level 1, one level below the top.
        QCOMPARE(h.tools.HotWeb().Folders[2].Level, 1);
    }

    // The marker chooser stores the chosen cell and the grid shows it.
    void markerIcon()
    {
        Harness h;
        h.Load(Folder(1, "A") + Bookmark(1, "a1", "u"));
        auto w = h.Open();
        ClickRow(w.get(), 0);
        h.dialog = [](QDialog &d) {
            // The dialog callback clicks cell 37 of the chooser and accepts it; that number is
            // stored on the first bookmark.
            QTest::mouseClick(Child<QToolButton>(&d, QStringLiteral("MarkerCell37")),
                              Qt::LeftButton);
            return int(QDialog::Accepted);
        };
        Trigger(w.get(), "HwMarkerIcon");
        QCOMPARE(h.tools.HotWeb().Bookmarks[0].MarkerIcon, 37);
        QVERIFY(h.tools.HotWeb().HotWebModified);
    }

    // The password is kept as a digest; two different entries keep the
    // dialog open.
    void passwordStoredAsDigest()
    {
        Harness h;
        auto w = h.Open();
        bool stayedOpen = false;
        h.dialog = [&stayedOpen](QDialog &d) {
            Child<QLineEdit>(&d, QStringLiteral("Password1"))->setText(QStringLiteral("s3cret"));
            Child<QLineEdit>(&d, QStringLiteral("Password2"))->setText(QStringLiteral("other"));
            // With two different passwords, accept() leaves the dialog unaccepted and shows the
            // mismatch heading instead.
            d.accept();
            stayedOpen = d.result() != QDialog::Accepted &&
                         Child<QLabel>(&d, QStringLiteral("PasswordHeading"))->text() ==
                             QStringLiteral("Both password MUST be the same.");
            // Once both entries match, accept() succeeds, and that result is returned to the form.
            Child<QLineEdit>(&d, QStringLiteral("Password2"))->setText(QStringLiteral("s3cret"));
            d.accept();
            return d.result();
        };
        Trigger(w.get(), "HwSetPassword");
        QVERIFY(stayedOpen);
        const QString stored = h.work.Store().Text(SettingsKeys::HotWeb::AccessUser);
        // The settings keep only a digest, never the typed text.
        QVERIFY(IsPasswordDigest(stored));
        QVERIFY(!stored.contains(QStringLiteral("s3cret")));
        QVERIFY(HotWebPasswordSet(h.work.Store()));
        QVERIFY(CheckHotWebPassword(h.work.Store(), QStringLiteral("s3cret")));
        // The check is case-sensitive: "S3cret" does not match the stored "s3cret".
        QVERIFY(!CheckHotWebPassword(h.work.Store(), QStringLiteral("S3cret")));
    }
};

// QTEST_MAIN supplies main() and creates the application object that every slot's widgets need.
QTEST_MAIN(TestHotWebForm)
#include "tst_hotwebform.moc"
