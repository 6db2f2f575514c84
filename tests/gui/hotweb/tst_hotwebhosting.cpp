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
#include <QLabel>
#include <QLineEdit>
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
