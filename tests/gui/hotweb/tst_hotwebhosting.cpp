// The bookmark manager inside the main window, put together as main() does:
// the start-up load of the last file, the main window's HotWeb items, the
// close question when another tool opens, the HotWeb password, and the file
// name kept for the next start.

#include "base/core/settingskeys.h"
#include "base/core/workspace.h"
#include "base/hotweb/hotwebaccess.h"
#include "gui/calllog/nettimertool.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/hotweb/hotwebform.h"
#include "gui/hotweb/hotwebtool.h"
#include "support/findchild.h"
#include "support/gui/mainharness.h"
#include "support/testfiles.h"
#include "support/testworkspace.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace {

struct Program
{
    explicit Program(const QByteArray &hwb) : h(dir.path())
    {
        LoadLoginUsers(h.work.Files(), h.clock.Today());
        path = dir.filePath(QStringLiteral("mine.hwb"));
        WriteWholeFile(path, hwb);
        // A stored settings file naming the bookmark file of the last run.
        h.work.SaveSettings();
        h.work.Store().Write(SettingsKeys::Main::OpenFilename, path);
        h.work.Store().Sync();
        // The main window starts the workspace (and so loads that file).
        window = h.Open();
        window->InstallTool(ToolKind::InternetTimer);
        window->InstallTool(ToolKind::HotWeb);
        window->show();
    }

    THotWebForm *HotWeb() const
    {
        return qobject_cast<THotWebForm *>(window->Tools().Window(ToolKind::HotWeb));
    }

    QTemporaryDir dir;
    MainHarness h;
    std::unique_ptr<TMainForm> window;
    QString path;
};

QByteArray Folder(int id, const QByteArray &name)
{
    return ">\x02"
           "0\x02" +
           QByteArray::number(id) + "\x02" + name +
           "\x02"
           "0\x02"
           "0\x02-1\r\n";
}

QByteArray Bookmark(int folder, const QByteArray &name, int rating)
{
    return "+\x02" + QByteArray::number(folder) + "\x02" + name + "\x02http://" + name + "/\x02" +
           QByteArray::number(rating) + "\x02" + "0\x02" + "0\x02" + "0\x02" + "0\x02" +
           "44000\x02\x02\r\n";
}

// The object names of the actions the main window's menus show, through
// every visible menu and submenu.
QSet<QString> ShownItems(const QMenuBar *bar)
{
    QSet<QString> out;
    QList<QAction *> pending = bar->actions();
    while (!pending.isEmpty()) {
        QAction *a = pending.takeFirst();
        if (!a->isVisible() || a->isSeparator())
            continue;
        if (QMenu *menu = a->menu())
            pending += menu->actions();
        else
            out.insert(a->objectName());
    }
    return out;
}

// Everything a HotWeb command may change, as one text.
QString Snapshot(Program &p, int dialogs)
{
    const HotWebCollection &c = p.h.tools.HotWeb();
    QStringList out;
    for (int node : c.Tree.PreOrder()) {
        const rhotwebfolder &f = c.Folders[c.Tree.PositionOf(node)];
        out << QStringLiteral("folder %1 %2 %3 %4")
                   .arg(HotWebText(f.Name))
                   .arg(f.Importance)
                   .arg(f.Icon)
                   .arg(c.Tree.Depth(node));
    }
    for (const rhotweb &b : c.Bookmarks)
        out << QStringLiteral("bookmark %1 %2 %3 %4")
                   .arg(HotWebText(b.Name))
                   .arg(b.FolderId)
                   .arg(b.MarkerIcon)
                   .arg(b.LastVisited);
    out << c.HotWebFileName << QString::number(c.HotWebModified)
        << QString::number(c.CurrentFolderId);
    if (THotWebForm *form = p.HotWeb()) {
        const HotWebCommandState s = form->CommandState();
        out << QStringLiteral("form %1 %2 %3 %4 %5")
                   .arg(form->IsEditing())
                   .arg(int(s.Sort))
                   .arg(s.ShowDetails)
                   .arg(s.ShowRating)
                   .arg(s.ShowUrl);
        // A folder name being edited in place.
        const auto *tree = Child<QTreeView>(form, QStringLiteral("vst"));
        for (const QLineEdit *edit : tree->findChildren<QLineEdit *>())
            out << QStringLiteral("editor %1").arg(edit->isVisible());
    }
    out << QStringLiteral("prompts %1 dialogs %2").arg(p.h.prompter.CallCount()).arg(dialogs);
    return out.join(u'\n');
}

// Answers the modal dialogs a command opens: a file dialog gets `file`,
// any other dialog is accepted as it is. Counts them.
class DialogAnswers : public QObject
{
public:
    explicit DialogAnswers(QString file) : m_file(std::move(file))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            ++Count;
            if (auto *files = qobject_cast<QFileDialog *>(dialog))
                files->selectFile(m_file);
            dialog->accept();
        });
        m_timer.start(10);
    }

    int Count = 0;

private:
    QString m_file;
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

// Answers the password dialog that the next OpenTool shows.
void AnswerPassword(const QString &typed)
{
    QTimer::singleShot(0, [typed] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("no password dialog");
        Child<QLineEdit>(dialog, QStringLiteral("Password1"))->setText(typed);
        dialog->accept();
    });
}

} // namespace

class TestHotWebHosting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startLoadCommandsAndCloseQuestion()
    {
        Program p(Folder(5, "Saved"));
        QCOMPARE(p.h.tools.HotWeb().Folders.size(), 1);
        const auto command = [&p](const char *name) {
            return Child<QAction>(p.window.get(), QLatin1String(name));
        };
        QVERIFY(p.window->Tools().IsAvailable(ToolKind::HotWeb));
        p.window->Commands().OpenAction(ToolKind::HotWeb)->trigger();
        THotWebForm *form = p.HotWeb();
        QVERIFY(form);
        QVERIFY(command("DeleteFolder")->isEnabled());
        QVERIFY(!command("SaveHotWebFile")->isEnabled());
        auto *tree = Child<QTreeView>(form, QStringLiteral("vst"));
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Saved"));

        // The main window's items reach the manager and follow its state.
        command("AddFolder")->trigger();
        QCOMPARE(p.h.tools.HotWeb().Folders.size(), 2);
        QVERIFY(command("SaveHotWebFile")->isEnabled());
        command("SortByRating")->trigger();
        QVERIFY(Child<QAction>(form, QStringLiteral("HwSortRating"))->isChecked());

        // Another tool: the manager asks about the unsaved change first.
        p.h.prompter.Clear();
        p.h.prompter.Queue(Prompter::Cancel);
        p.window->OpenTool(ToolKind::InternetTimer);
        QVERIFY(p.HotWeb());
        p.h.prompter.Queue(Prompter::No);
        p.window->OpenTool(ToolKind::InternetTimer);
        QTRY_VERIFY(!p.HotWeb());
        QCOMPARE(p.h.prompter.Calls().size(), 2);
        QCOMPARE(p.h.prompter.LastCall().text, QStringLiteral("Do you want to save changes to ") +
                                                   p.h.tools.HotWeb().HotWebFileName);

        // Closing lost nothing: the tree comes back as it was left.
        p.window->OpenTool(ToolKind::HotWeb);
        QVERIFY(p.HotWeb());
        QCOMPARE(Child<QTreeView>(p.HotWeb(), QStringLiteral("vst"))->model()->rowCount(), 2);

        // The file name is kept for the next start.
        QVERIFY(p.h.work.SaveSettings().Ok);
        QCOMPARE(p.h.work.Store().Text(SettingsKeys::Main::OpenFilename),
                 QFileInfo(p.path).absoluteFilePath());
    }

    // Every HotWeb item of the main window's menus reaches the manager: each
    // one, triggered on a fresh start, changes what the manager shows or
    // holds, or asks something.
    void everyMainWindowItemActs()
    {
        QTemporaryDir sources;
        const QString html = sources.filePath(QStringLiteral("bookmarks.html"));
        QVERIFY(WriteWholeFile(html, "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
                                     "<DT><H3>From HTML</H3>\n<DL><p>\n"
                                     "<DT><A HREF=\"http://h/\">H</A>\n</DL><p>\n</DL>\n"));
        const QString hotlist = sources.filePath(QStringLiteral("hotlist.adr"));
        QVERIFY(WriteWholeFile(hotlist, "Opera Hotlist version 2.0\n\n#FOLDER\n"
                                        "\tNAME=From Opera\n\n#URL\n\tNAME=O\n"
                                        "\tURL=http://o/\n\tSHORT NAME=o\n-\n"));
        const QString favorites = sources.filePath(QStringLiteral("Favorites"));
        QVERIFY(QDir().mkpath(favorites + QStringLiteral("/From Favorites")));
        QVERIFY(WriteWholeFile(favorites + QStringLiteral("/From Favorites/F.url"),
                               "[InternetShortcut]\r\nURL=http://f/\r\n"));
        const QString other = sources.filePath(QStringLiteral("other.hwb"));
        QVERIFY(WriteWholeFile(other, Folder(9, "Other file")));
        const QHash<QString, QString> answers{
            {QStringLiteral("ImportNetscape"), html},
            {QStringLiteral("ImportOpera"), hotlist},
            {QStringLiteral("ImportFavorites"), favorites},
            {QStringLiteral("OpenHotWebFile"), other},
            {QStringLiteral("SaveHotWebAs"), sources.filePath(QStringLiteral("saved as.hwb"))}};
        const QHash<QString, QString> readFolders{
            {QStringLiteral("ImportNetscape"), QStringLiteral("From HTML")},
            {QStringLiteral("ImportOpera"), QStringLiteral("From Opera")},
            {QStringLiteral("ImportFavorites"), QStringLiteral("From Favorites")},
            {QStringLiteral("OpenHotWebFile"), QStringLiteral("Other file")}};
        // No browser program is found, so the named-browser items say so
        // rather than start one.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", sources.path().toLocal8Bit());
        const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });

        const QByteArray hwb = Folder(5, "Saved") + Bookmark(5, "b1", 10) + Bookmark(5, "b2", 90) +
                               Folder(6, "Second");
        QStringList items;
        {
            Program p(hwb);
            const QSet<QString> closed = ShownItems(p.window->menuBar());
            p.window->Commands().OpenAction(ToolKind::HotWeb)->trigger();
            QVERIFY(p.HotWeb());
            items = (ShownItems(p.window->menuBar()) - closed).values();
        }
        items.sort();
        // File (7), View (8), Folders (5) and Bookmarks (8).
        QVERIFY2(items.size() >= 28 && items.contains(QStringLiteral("ImportFavorites")),
                 qPrintable(items.join(u' ')));
        for (const QString &name : std::as_const(items)) {
            Program p(hwb);
            p.h.prompter.SetDefaultQuestionAnswer(Prompter::Yes);
            p.window->Commands().OpenAction(ToolKind::HotWeb)->trigger();
            THotWebForm *form = p.HotWeb();
            QVERIFY(form);
            // What some items need first: a bookmark chosen (and selected), a
            // change to save, a choice that is not already made.
            auto *grid = Child<QTableView>(form, QStringLiteral("dg"));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, 1)).center());
            if (name == u"SaveHotWebFile")
                form->AddFolder();
            if (name == u"SortByTitle")
                form->SetSort(BookmarkSort::Rating);
            QAction *item = Child<QAction>(p.window.get(), name);
            QVERIFY2(item->isEnabled(), qPrintable(name));
            DialogAnswers dialogs(answers.value(name));
            const QString before = Snapshot(p, 0);
            item->trigger();
            // Asking the browsers answers a moment later.
            QTRY_VERIFY2_WITH_TIMEOUT(Snapshot(p, dialogs.Count) != before, qPrintable(name),
                                      10000);
            // The sources chosen are what was read.
            if (const QString folder = readFolders.value(name); !folder.isEmpty())
                QVERIFY2(
                    Snapshot(p, dialogs.Count).contains(QStringLiteral("folder ") + folder + u' '),
                    qPrintable(name));
        }
    }

    // A run that ends without asking (a termination signal) keeps unsaved
    // bookmarks beside their file, which it leaves alone; the manager's next
    // start offers them back.
    void unsavedBookmarksKeptAndOffered()
    {
        Program p(Folder(5, "Saved"));
        const QString kept = p.path + QStringLiteral(".recovery");
        p.window->Commands().OpenAction(ToolKind::HotWeb)->trigger();
        Child<QAction>(p.window.get(), QStringLiteral("AddFolder"))->trigger();
        QVERIFY(p.h.tools.HotWeb().HotWebModified);
        p.window->CloseWithoutQuestions();
        // That asked every event loop to end, as at the program's end; the
        // application's own loop takes the request, so later dialogs run.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        QVERIFY(QFileInfo::exists(kept));
        QCOMPARE(ReadWholeFile(p.path), Folder(5, "Saved"));

        Program next(Folder(5, "Saved"));
        QVERIFY(WriteWholeFile(next.path + QStringLiteral(".recovery"), ReadWholeFile(kept)));
        next.h.prompter.Queue(Prompter::Yes);
        next.window->Commands().OpenAction(ToolKind::HotWeb)->trigger();
        QVERIFY(next.HotWeb());
        QCOMPARE(next.h.prompter.LastCall().variant, ScriptedPrompter::VariantYesNoCancel);
        QCOMPARE(Child<QTreeView>(next.HotWeb(), QStringLiteral("vst"))->model()->rowCount(), 2);
        QVERIFY(next.h.tools.HotWeb().HotWebModified);
        QVERIFY(!QFileInfo::exists(next.path + QStringLiteral(".recovery")));
        QCOMPARE(ReadWholeFile(next.path), Folder(5, "Saved"));
    }

    void password_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << "open sesame" << true;
        QTest::newRow("wrong") << "open sesame!" << false;
    }
    void password()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        Program p(Folder(5, "Saved"));
        QVERIFY(SetHotWebPassword(p.h.work.Store(), QStringLiteral("open sesame")).Ok);
        AnswerPassword(typed);
        p.window->OpenTool(ToolKind::HotWeb);
        QCOMPARE(bool(p.HotWeb()), opens);
        if (!opens) {
            QCOMPARE(p.h.prompter.LastCall().kind, int(Prompter::Warning));
            // The tool that made room comes back.
            QTRY_VERIFY(p.window->Tools().Exists(ToolKind::InternetTimer));
        }
    }
};

QTEST_MAIN(TestHotWebHosting)
#include "tst_hotwebhosting.moc"
