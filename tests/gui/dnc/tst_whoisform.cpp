/*
 * Tests the domain checker form on its own. The whois fixture is started once for the whole class,
 * and a fresh workspace, domain list and prompter state are set up before each test. Open() hands
 * the form a context holding those objects and a file chooser that pops answers from m_files, so a
 * test queues dialog answers before it triggers the action that asks. Lookups run in the
 * background: tests start them with CheckTickedButton and then poll Busy() or the fixture's
 * request log. The tests expect free- names to come back available, example taken, limit- names as
 * errors, and hang- names to be left waiting until stopped.
 */
#include "base/core/settingskeys.h"
#include "base/core/workspace.h"
#include "base/dnc/dncfile.h"
#include "gui/dnc/dncgridmodel.h"
#include "gui/dnc/whoisform.h"
#include "support/fakeclock.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "support/testworkspace.h"
#include "support/whoisfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

// The domain checker window against a local whois server.
class TestWhoisForm : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and shared by every test; init clears its request log.
    WhoisFixture m_fixture;
    // Shared by all tests, so files a test writes here stay for later tests unless removed.
    QTemporaryDir m_dir;
    FakeClock m_clock;
    // Rebuilt in init so no settings carry over between tests.
    std::unique_ptr<Workspace> m_work;
    DomainList m_domains;
    ScriptedPrompter m_prompter;
    QStringList m_files; // answers of the file dialogs, in order

    // Builds the form over the members, so everything the form changes lands in m_domains, m_work
    // and m_prompter, where the test reads it.
    std::unique_ptr<TWhoisForm> Open()
    {
        WhoisContext context{.Work = *m_work, .Domains = m_domains, .Prompts = m_prompter};
        context.ChooseFile = [this](WhoisContext::FileKind, const QString &) {
            // Each file dialog takes the first queued answer; with none left it returns an empty
            // string.
            return m_files.isEmpty() ? QString() : m_files.takeFirst();
        };
        auto form = std::make_unique<TWhoisForm>(context);
        form->resize(760, 560);
        form->show();
        return form;
    }

    static QTableView *Grid(QWidget *form) { return Child<QTableView>(form, "DomainGrid"); }
    // Reads the display text the grid's model gives for a cell.
    static QString Cell(QWidget *form, int row, int column)
    {
        QAbstractItemModel *model = Grid(form)->model();
        return model->data(model->index(row, column)).toString();
    }
    static QString Caption(QWidget *form) { return Child<QLabel>(form, "CaptionText")->text(); }

    // Types names into the grid as a user does: Add, then Enter after each.
    static void TypeNames(QWidget *form, const QStringList &names)
    {
        QTest::mouseClick(Child<QPushButton>(form, "AddButton"), Qt::LeftButton);
        for (const QString &name : names) {
            // Each name is typed into whatever NameEditor the grid holds at that moment, then
            // committed with Enter.
            auto *editor = Child<QLineEdit>(Grid(form), "NameEditor");
            QTest::keyClicks(editor, name);
            QTest::keyClick(editor, Qt::Key_Return);
        }
    }

    // True once the form is idle, false if it is still busy after 30 seconds.
    static bool WaitIdle(TWhoisForm &form)
    {
        return QTest::qWaitFor([&form] { return !form.Busy(); }, 30000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A fixture that fails to start stops every test of the class.
        QVERIFY(m_fixture.Start());
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        m_work = std::make_unique<Workspace>(TestEnvironment(m_dir.path()), m_clock);
        m_domains = DomainList();
        // Every lookup of the test goes to the fixture.
        m_work->Store().Write(SettingsKeys::Whois::ServerOverride, m_fixture.Address());
        m_prompter.Clear();
        m_files.clear();
        // So Requests() holds only what the current test sent.
        m_fixture.ClearRequests();
    }

    // Typed names are looked up in order; the grid, the caption and the
    // details pane show the results.
    void LooksUpTypedNames()
    {
        auto form = Open();
        const QStringList names{"free-one", "example", "limit-two"};
        TypeNames(form.get(), names);
        // Each Enter added one named row and marked the list modified.
        QCOMPARE(m_domains.NamedCount(), names.size());
        QVERIFY(m_domains.Modified);
        QTest::mouseClick(Child<QPushButton>(form.get(), "SelectAllButton"), Qt::LeftButton);

        QTest::mouseClick(Child<QPushButton>(form.get(), "CheckTickedButton"), Qt::LeftButton);
        QVERIFY(form->Busy());
        // While busy, adding, editing, deleting and saving are off; the name of a control left on
        // is the failure message.
        for (const char *name : {"AddButton", "EditButton", "DeleteAllButton", "SaveResultsButton"})
            QVERIFY2(!Child<QPushButton>(form.get(), name)->isEnabled(), name);
        QVERIFY(Child<QAction>(form.get(), "MenuStopLookup")->isEnabled());
        // The custom TLD cannot be edited during a lookup.
        QVERIFY(Child<QLineEdit>(form.get(), "CustomTldEdit")->isReadOnly());
        QVERIFY(WaitIdle(*form));
        QVERIFY(Child<QPushButton>(form.get(), "AddButton")->isEnabled());

        // Requests go name by name, each name in .com, .net, .org order: nine in all.
        QStringList expectedRequests;
        for (const QString &name : names)
            for (const char *tld : {".com", ".net", ".org"})
                expectedRequests << name + QLatin1String(tld);
        QCOMPARE(m_fixture.Requests(), expectedRequests);
        const int first = DncGridModel::FirstResultColumn;
        // The three standard result columns start at FirstResultColumn; rows follow typing order.
        for (int c = first; c < first + 3; ++c) {
            QCOMPARE(Cell(form.get(), 0, c), DncGridModel::ResultText(DncResult::Available));
            QCOMPARE(Cell(form.get(), 1, c), DncGridModel::ResultText(DncResult::Taken));
            QCOMPARE(Cell(form.get(), 2, c), DncGridModel::ResultText(DncResult::Error));
        }
        // The custom column was not looked up; the nine requests name only the three standard
        // endings.
        QCOMPARE(Cell(form.get(), 0, first + CustomColumn),
                 DncGridModel::ResultText(DncResult::NotChecked));
        // Three: the free-one row's three available endings.
        QCOMPARE(Caption(form.get()), QStringLiteral("Found domains available: 3"));

        // The details of a result cell: the full name, then the reply.
        QTableView *grid = Grid(form.get());
        // Column first + 1 is the .net cell of row 0; making it current fills the details pane.
        grid->setCurrentIndex(grid->model()->index(0, first + 1));
        const QString details = Child<QTextEdit>(form.get(), "DetailsPane")->toPlainText();
        QVERIFY(details.startsWith(u"free-one.net"));
        QVERIFY(details.contains(u"No match for \"FREE-ONE.NET\"."));
    }

    // A click on a result heading switches its column; not while busy.
    void HeadingSwitchesColumn()
    {
        auto form = Open();
        QHeaderView *header = Grid(form.get())->horizontalHeader();
        const int section = DncGridModel::FirstResultColumn + NetColumn;
        // Five pixels into the .net heading, halfway down the header, so the click lands on that
        // section.
        const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        // After the first click the .net column is off.
        QVERIFY(!m_domains.Selected[NetColumn]);
        // Setting busy on the list alone is enough for the heading to ignore the click.
        m_domains.SetBusy(true);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!m_domains.Selected[NetColumn]);
        m_domains.SetBusy(false);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(m_domains.Selected[NetColumn]);
    }

    // Closing while busy asks first; Yes stops at once and the cell keeps
    // what it held; the changed list is offered for saving.
    void CloseWhileBusy_data()
    {
        // The answers given to the stop question and to the save question; -1 means no save
        // question may be asked. closed is what close() must return.
        QTest::addColumn<int>("stopAnswer");
        QTest::addColumn<int>("saveAnswer");
        QTest::addColumn<bool>("closed");
        // No to stopping: the lookup goes on, nothing else is asked and the form stays open.
        QTest::newRow("stay") << int(Prompter::No) << -1 << false;
        // Cancel at the save question keeps the form open even though the lookup is already
        // stopped.
        QTest::newRow("stop, keep unsaved") << int(Prompter::Yes) << int(Prompter::Cancel) << false;
        QTest::newRow("stop, do not save") << int(Prompter::Yes) << int(Prompter::No) << true;
        QTest::newRow("stop and save") << int(Prompter::Yes) << int(Prompter::Yes) << true;
    }
    void CloseWhileBusy()
    {
        QFETCH(int, stopAnswer);
        QFETCH(int, saveAnswer);
        QFETCH(bool, closed);
        const QString path = m_dir.filePath(QStringLiteral("closing.dnc"));
        // Removed first, so its existence afterwards shows only whether this run saved.
        QFile::remove(path);
        // The save dialog's answer, used only when the list is saved.
        m_files << path;
        auto form = Open();
        // Cleared before typing so the edit holds exactly .co.uk.
        Child<QLineEdit>(form.get(), "CustomTldEdit")->clear();
        QTest::keyClicks(Child<QLineEdit>(form.get(), "CustomTldEdit"), QStringLiteral(".co.uk"));
        TypeNames(form.get(), {"hang-one"});
        QTest::mouseClick(Child<QPushButton>(form.get(), "SelectAllButton"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(form.get(), "CheckTickedButton"), Qt::LeftButton);
        // Waits for the first request, so close() comes while the lookup is in progress.
        QVERIFY(QTest::qWaitFor([this] { return !m_fixture.Requests().isEmpty(); }, 10000));

        m_prompter.Queue(stopAnswer);
        if (saveAnswer >= 0)
            m_prompter.Queue(saveAnswer);
        QCOMPARE(form->close(), closed);
        // Every prompt had a queued answer and every queued answer was used.
        QCOMPARE(m_prompter.UnscriptedCount(), 0);
        QCOMPARE(m_prompter.PendingAnswers(), 0);
        // The first prompt is the stop question.
        QCOMPARE(m_prompter.Calls().first().kind, int(Prompter::Confirmation));
        if (stopAnswer == Prompter::No) {
            QVERIFY(form->Busy());
            // Stopped by hand in the stay row, so every row reaches the checks below with an idle
            // form.
            Child<QAction>(form.get(), "MenuStopLookup")->trigger();
        }
        QVERIFY(!form->Busy());
        const rdncGridOutput &row = m_domains.Row(0);
        // The hung .com lookup left the cell as it was before the run: not checked and with no
        // whois text.
        QCOMPARE(row.Results[ComColumn], DncResult::NotChecked);
        QCOMPARE(row.Whois[ComColumn], NoDomainInformation());
        if (saveAnswer >= 0) {
            const ScriptedPrompter::Call &save = m_prompter.Calls().at(1);
            QCOMPARE(save.text, QStringLiteral("Do you want to save changes to untitled.dnc"));
            QCOMPARE(save.helpTopic,
                     QStringLiteral("::/Application Dialog Messages/Close without saving.htm"));
        }
        // Only Yes writes the file, at the path the file chooser returned.
        QCOMPARE(QFile::exists(path), saveAnswer == Prompter::Yes);
        // The custom TLD reaches the store only when the form actually closes.
        if (closed)
            QCOMPARE(m_work->Store().Text(SettingsKeys::Whois::CustomTld),
                     QStringLiteral(".co.uk"));
        else
            QVERIFY(!m_work->Store().Contains(SettingsKeys::Whois::CustomTld) ||
                    m_work->Store().Text(SettingsKeys::Whois::CustomTld) != u".co.uk");
    }

    // Stop ends the query in progress; its row says so, not "connected".
    void StopShowsOnTheRow()
    {
        auto form = Open();
        TypeNames(form.get(), {"free-one", "hang-two"});
        QTest::mouseClick(Child<QPushButton>(form.get(), "SelectAllButton"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(form.get(), "CheckTickedButton"), Qt::LeftButton);
        // Four requests: free-one's three and the first one for hang-two.
        QVERIFY(QTest::qWaitFor([this] { return m_fixture.Requests().size() == 4; }, 10000));
        // Row 1 has connected and is waiting for its reply.
        QVERIFY(QTest::qWaitFor([this] { return m_domains.Row(1).Status == DncStatus::Connected; },
                                10000));
        Child<QAction>(form.get(), "MenuStopLookup")->trigger();
        QVERIFY(!form->Busy());
        // Stop sets that row to Stopped instead of leaving it Connected.
        QCOMPARE(m_domains.Row(1).Status, DncStatus::Stopped);
        QCOMPARE(Cell(form.get(), 1, DncGridModel::StatusColumn),
                 DncGridModel::StatusText(DncStatus::Stopped));
        // The finished row keeps Received.
        QCOMPARE(Cell(form.get(), 0, DncGridModel::StatusColumn),
                 DncGridModel::StatusText(DncStatus::Received));
    }

    // Lines of the servers' file that cannot be used are told once, at the
    // first lookup, naming each; the lookup goes on with the rest.
    void ServerFileProblemsToldOnce()
    {
        const QString conf =
            QDir(m_work->Paths().DataDir).filePath(QStringLiteral("whois-servers.conf"));
        QVERIFY(QDir().mkpath(m_work->Paths().DataDir));
        QVERIFY(WriteWholeFile(conf, "# the servers\n.com = whois.example:99999\nwhat is this\n"));
        // Removes the file when the test ends, pass or fail, because m_dir is shared with later
        // tests.
        const auto remove = qScopeGuard([&conf] { QFile::remove(conf); });
        auto form = Open();
        TypeNames(form.get(), {"free-one"});
        QTest::mouseClick(Child<QPushButton>(form.get(), "SelectAllButton"), Qt::LeftButton);
        // Two full lookups, to show the warning comes only at the first.
        for (int run = 0; run < 2; ++run) {
            QTest::mouseClick(Child<QPushButton>(form.get(), "CheckTickedButton"), Qt::LeftButton);
            QVERIFY(WaitIdle(*form));
        }
        // One prompt over both runs.
        QCOMPARE(m_prompter.Calls().size(), 1);
        const ScriptedPrompter::Call &told = m_prompter.Calls().first();
        QCOMPARE(told.kind, int(Prompter::Warning));
        QVERIFY2(told.text.contains(QStringLiteral("line 2: not a server: whois.example:99999")),
                 qPrintable(told.text));
        QVERIFY(told.text.contains(QStringLiteral("line 3: not understood: what is this")));
        // Despite the bad lines, .com still came back available from the fixture.
        QCOMPARE(m_domains.Row(0).Results[ComColumn], DncResult::Available);
    }

    // Open empties the list, reads the records and tells of those left out.
    void OpensLists()
    {
        DomainList source;
        source.CustomTld = QStringLiteral(".de");
        source.Row(0).Name = QStringLiteral("kept");
        // The bytes of a file holding one named row, kept, with custom TLD .de.
        QByteArray bytes = DncFileBytes(source);
        // Drops the closing DNC1 line so more records can be appended before it.
        bytes.chop(QByteArray("DNC1\r\n").size());
        const int extra = 3;
        // Together with kept, the file holds RowCount + extra records, extra more than the list
        // can hold.
        for (int i = 0; i < DomainList::RowCount + extra - 1; ++i)
            bytes += "\x05\r\n-\r\nn" + QByteArray::number(i) + "\r\n\r\n0\r\n0\r\n0\r\n0\r\n";
        bytes += "DNC1\r\n";
        const QString path = m_dir.filePath(QStringLiteral("big.dnc"));
        QVERIFY(WriteWholeFile(path, bytes));

        auto form = Open();
        // Puts a name in the last row before opening.
        m_domains.Row(DomainList::RowCount - 1).Name = QStringLiteral("old");
        // The open dialog's answer.
        m_files << path;
        Child<QAction>(form.get(), "MenuOpen")->trigger();
        QCOMPARE(m_domains.Row(0).Name, QStringLiteral("kept"));
        // Exactly RowCount rows are filled; the remaining records are left out.
        QCOMPARE(m_domains.NamedCount(), DomainList::RowCount);
        QCOMPARE(Child<QLineEdit>(form.get(), "CustomTldEdit")->text(), QStringLiteral(".de"));
        QCOMPARE(m_prompter.CallCount(), 1);
        QCOMPARE(m_prompter.LastCall().kind, int(Prompter::Information));
        // The information message gives how many were left out, here 3.
        QVERIFY(m_prompter.LastCall().text.contains(QString::number(extra)));

        // A file that is not a list changes nothing and says so.
        const QString other = m_dir.filePath(QStringLiteral("other.dnc"));
        // Not a list file, so the list keeps its rows.
        QVERIFY(WriteWholeFile(other, "hello\r\n"));
        m_files << other;
        Child<QAction>(form.get(), "MenuOpen")->trigger();
        QCOMPARE(m_domains.Row(0).Name, QStringLiteral("kept"));
        QCOMPARE(m_prompter.LastCall().kind, int(Prompter::Warning));

        // "Save" right after "New" asks for a name.
        Child<QAction>(form.get(), "MenuNew")->trigger();
        QCOMPARE(m_domains.NamedCount(), 0);
        QCOMPARE(m_domains.FileName, DomainList::UntitledName());
        const QString saved = m_dir.filePath(QStringLiteral("new.dnc"));
        m_files << saved;
        // Save on an untitled list asks for a name, which takes saved from m_files.
        Child<QAction>(form.get(), "MenuSave")->trigger();
        QVERIFY(m_files.isEmpty());
        // The file holds exactly the bytes DncFileBytes gives for the current list.
        QCOMPARE(ReadWholeFile(saved), DncFileBytes(m_domains));
        QCOMPARE(m_domains.FileName, saved);
        // The folder of the saved file becomes the last DNC folder.
        QCOMPARE(m_work->Settings().LastDNCFilePath, m_dir.path());
    }
};

QTEST_MAIN(TestWhoisForm)
#include "tst_whoisform.moc"
