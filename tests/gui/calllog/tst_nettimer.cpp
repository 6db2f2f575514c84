/*
 * Tests the call-log window TfNetTimer against a CallLogFixture. A Host supplies every outside
 * service through a NetTimerContext, with callbacks that record help topics, answer whether the
 * program is online, build printers, return chosen file names and count previews. Each test gets a
 * fresh temporary folder, fixture and host from init, usually fills them through Fill with two
 * providers, one tariff, two users and four entries, then opens a window and drives its widgets,
 * found by object name, or its public slots. Checks read back the widgets, the scripted prompter's
 * calls, the stored entries and the settings store. Sorting reorders the stored log itself and
 * deletion marks entries instead of removing them, which is why several tests compare storage
 * order and provider numbers.
 */
#include "base/calllog/calllogfixture.h"
#include "base/calllog/calllogsettings.h"
#include "base/calllog/logreport.h"
#include "gui/calllog/clicklabel.h"
#include "gui/calllog/editcall.h"
#include "gui/calllog/nettimer.h"
#include "gui/calllog/reportprinter.h"
#include "gui/calllog/timerlivepanel.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <memory>

using F = CallLogFixture;

namespace {

// The window's services around a fixture.
struct Host
{
    // Keeps only a reference, so the fixture must outlive the host; cleanup resets the host first.
    explicit Host(F &fixture) : f(fixture) {}

    // Only printer is taken when the context is built; online, exportPath and pdfPath are read
    // through lambdas whenever the window calls them, so tests may change those after Open.
    std::unique_ptr<TfNetTimer> Open()
    {
        NetTimerContext ctx{.Work = f.work,
                            .Prompts = prompter,
                            .ShowHelp = [this](const QString &t) { helpTopics.append(t); },
                            .IsOnline = [this] { return online; },
                            .MakePrinter = printer,
                            .ChooseExportFile = [this](QWidget *) { return exportPath; },
                            // The user looks at the preview and prints.
                            .Preview =
                                [this](QPrinter &target, const QStringList &lines, QWidget *) {
                                    ++previews;
                                    return PrintReportLines(target, lines) ? PrintResult::Printed
                                                                           : PrintResult::Failed;
                                },
                            .ChoosePdfFile = [this](QWidget *) { return pdfPath; }};
        // Counts each change notice for the providers table; every Open adds one more connection,
        // so after two Opens each notice counts twice.
        QObject::connect(&f.work, &Workspace::TableChanged, [this](DataFileId id) {
            if (id == DataFileId::Providers)
                ++statistics;
        });
        // The window has no parent and belongs to the returned pointer; it is shown so visibility
        // checks mean something.
        auto w = std::make_unique<TfNetTimer>(ctx);
        w->resize(900, 640);
        w->show();
        return w;
    }

    F &f;
    ScriptedPrompter prompter;
    QStringList helpTopics;
    bool online = false;
    int statistics = 0; // the provider totals were rebuilt
    QString exportPath;
    QString pdfPath;
    int previews = 0;
    // Empty until a test that prints sets it before Open.
    std::function<std::unique_ptr<QPrinter>()> printer;
};

// The call-log list.
QTreeView *LogList(QWidget *w)
{
    return Child<QTreeView>(w, "vstLog");
}

QString Text(QWidget *w, const char *name)
{
    return Child<QLabel>(w, name)->text();
}

// Clicks the middle of a section in the header viewport's coordinates, as a user would, so the
// window's own header handling runs.
void ClickHeader(QTreeView *list, int column)
{
    QHeaderView *h = list->header();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                    h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

// Makes the first row current before clearing, because setting the current index selects it; then
// selects each listed row whole.
void SelectRows(QTreeView *list, const QList<int> &rows)
{
    list->setCurrentIndex(list->model()->index(rows.first(), 0));
    list->clearSelection();
    for (int r : rows)
        list->selectionModel()->select(list->model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Durations in stored order, used to tell whether a sort reordered the log itself.
QList<int> Durations(F &f)
{
    QList<int> d;
    for (int i = 0; i < f.work.CallLog().Count; ++i)
        d.append(f.Entry(i).LogDuration);
    return d;
}

} // namespace

class TestNetTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensWithItsDefaults();
    void liveControls();
    void rightsDecideEditCommands();
    void selectionEnablesEditCommands();
    void layoutIsReadAndWritten();
    void headerClicks();
    void deleteSelected();
    void deleteAllWithProviderFilter();
    void providerListNeedsProviders();
    void userListForAdministratorsOnly();
    void calendarPicksDates();
    void totalPanelsToggle();
    void totalsRebuiltOnlyOffline();
    void editEntry();
    void printGoesToPrinter();
    void printFailuresWarn();
    void exportMatchesCommandLine();
    void exportFailureWarns();

private:
    void Fill();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<F> f;
    std::unique_ptr<Host> h;
};

void TestNetTimer::init()
{
    // A new folder per test keeps settings and data files from carrying over between tests.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    f = std::make_unique<F>(m_dir->path());
    h = std::make_unique<Host>(*f);
}

void TestNetTimer::cleanup()
{
    // A menu or calendar left open by a failed check would take the input of the next test.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // Host before fixture, since the host holds a reference into it.
    h.reset();
    f.reset();
}

// Each entry gives provider, start, seconds, cost, one more number and optionally a user; every
// cost is five times its seconds, so cost order and duration order agree.
void TestNetTimer::Fill()
{
    f->AddProvider(QStringLiteral("Dial A"));
    f->AddProvider(QStringLiteral("Dial B"));
    f->AddTariff(1, QStringLiteral("Peak"));
    f->AddUser(QStringLiteral("Administrator"));
    f->AddUser(QStringLiteral("bob"));
    f->AddEntry(0, F::At(2026, 3, 9, 15, 0), 300, 1500, 1);
    f->AddEntry(1, F::At(2026, 3, 8, 9, 0), 100, 500, 1, QStringLiteral("bob"));
    f->AddEntry(0, F::At(2026, 3, 10, 8, 0), 200, 1000, 9, QStringLiteral("bob"));
    f->AddEntry(1, F::At(2026, 3, 7, 7, 0), 400, 2000, 1);
}

void TestNetTimer::opensWithItsDefaults()
{
    Fill();
    // The live readouts take these texts from the workspace's edit display when the window opens.
    f->work.EditDisplay().CurrentProviderName = QStringLiteral("Dial A");
    f->work.EditDisplay().StatusText = QStringLiteral("Not Connected");
    f->work.EditDisplay().TimeMonthText = QStringLiteral("0010:00:00");
    f->work.EditDisplay().CostTodateText = QStringLiteral("£ 3.10");
    auto w = h->Open();

    QCOMPARE(Text(w.get(), "LabelProvider"), QStringLiteral("All Providers"));
    QCOMPARE(Text(w.get(), "LabelUser"), QStringLiteral("All Users"));
    QCOMPARE(Text(w.get(), "LabelDateStart"), QStringLiteral("07/02/2026"));
    QCOMPARE(Text(w.get(), "LabelDateEnd"), QStringLiteral("10/04/2026"));
    QCOMPARE(Text(w.get(), "LabelLogHeading"), QStringLiteral("C a l l   L o g   R e p o r t"));
    // A total panel shows only its caption until clicked.
    QCOMPARE(Text(w.get(), "PanelTotal1"), QStringLiteral("Avg Cost  "));
    QCOMPARE(Text(w.get(), "PanelTotal8"), QStringLiteral("Total cost  "));
    QCOMPARE(Text(w.get(), "PanelTotalReceived"), QStringLiteral("Received = 0 B"));
    QCOMPARE(Text(w.get(), "PanelTotalSent"), QStringLiteral("Sent = 0 B"));
    // These two total panels are not created at all.
    QVERIFY(!w->findChild<ClickLabel *>(QStringLiteral("PanelTotal4")));
    QVERIFY(!w->findChild<ClickLabel *>(QStringLiteral("PanelTotal5")));
    // The item count shows in the tooltip rather than the caption.
    QCOMPARE(Child<QLabel>(w.get(), "PanelTotal7")->toolTip(), QStringLiteral("Total items = 4 "));

    QTreeView *list = LogList(w.get());
    QCOMPARE(list->model()->rowCount(), 4);
    QCOMPARE(list->model()->columnCount(), 10);
    QCOMPARE(list->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Cost"));
    QCOMPARE(list->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Received"));
    QCOMPARE(list->model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Sent"));
    // Rows follow stored order, so row 2 is the third entry, the one added with 9 where the others
    // have 1.
    QCOMPARE(list->model()->index(2, 6).data().toString(), QStringLiteral("-unknown-"));
    QCOMPARE(list->model()->index(0, 7).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    // Column 2 carries the sort mark although opening reorders nothing.
    QCOMPARE(list->header()->sortIndicatorSection(), 2);
    QVERIFY(list->header()->isSortIndicatorShown());
    QVERIFY(list->header()->sectionsMovable());
    // Every column shows its heading and its rows whole; the last one takes
    // the rest of the width.
    for (int c = 0; c < 8; ++c) {
        const int size = list->header()->sectionSize(c);
        const auto *view = static_cast<const QAbstractItemView *>(list);
        // Only the first eight columns are checked, not Received and Sent.
        QVERIFY2(size >= view->sizeHintForColumn(c) && size >= list->header()->sectionSizeHint(c),
                 qPrintable(QString::number(c)));
    }
    QVERIFY(list->header()->stretchLastSection());
    QCOMPARE(list->header()->minimumSectionSize(), 25);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(Child<QProgressBar>(w.get(), "ProgressLog")->isHidden());
    // Opening while offline rebuilds the provider totals once.
    QCOMPARE(h->statistics, 1);

    QCOMPARE(Text(w.get(), "LabelProviderName"), QStringLiteral("Dial A"));
    QCOMPARE(Text(w.get(), "LabelStatus"), QStringLiteral("Not Connected"));
    QCOMPARE(Text(w.get(), "LabelMonthTime"), QStringLiteral("0010:00:00"));
    QCOMPARE(Text(w.get(), "LabelTodateCost"), QStringLiteral("£ 3.10"));
    f->work.EditDisplay().DurationText = QStringLiteral("00:00:42");
    // Later changes to the edit display show only after RefreshLiveTexts.
    w->RefreshLiveTexts();
    QCOMPARE(Text(w.get(), "LabelCurrentTime"), QStringLiteral("00:00:42"));
}

void TestNetTimer::liveControls()
{
    // Needs no log data: only the connect buttons, arrow and status list are used.
    auto w = h->Open();
    auto *connectButton = Child<QPushButton>(w.get(), "ButtonConnect");
    auto *disconnectButton = Child<QPushButton>(w.get(), "ButtonDisconnect");
    auto *arrow = Child<QToolButton>(w.get(), "ButtonDialUps");
    QVERIFY(!connectButton->isHidden());
    QVERIFY(disconnectButton->isHidden());

    // The window turns clicks into these signals and does no connecting itself.
    QSignalSpy connects(w.get(), &TfNetTimer::ConnectRequested);
    QSignalSpy disconnects(w.get(), &TfNetTimer::DisconnectRequested);
    QSignalSpy arrows(w.get(), &TfNetTimer::DialUpArrowPressed);
    QTest::mouseClick(connectButton, Qt::LeftButton);
    QCOMPARE(connects.size(), 1);

    // With true then false, the disconnect button replaces connect and the arrow is hidden.
    w->Live().SetConnectButtons(true, false);
    QVERIFY(connectButton->isHidden());
    QVERIFY(!disconnectButton->isHidden());
    QVERIFY(arrow->isHidden());
    QTest::mouseClick(disconnectButton, Qt::LeftButton);
    QCOMPARE(disconnects.size(), 1);

    w->Live().SetConnectButtons(false, true);
    QTest::mouseClick(arrow, Qt::LeftButton);
    QCOMPARE(arrows.size(), 1);
    // The arrow's signal carries its own top-left corner in global coordinates.
    QCOMPARE(arrows.first().first().toPoint(), arrow->mapToGlobal(QPoint(0, 0)));
    QCOMPARE(w->Live().DialUpArrow(), arrow);
    w->Live().SetArrowEnabled(false);
    QVERIFY(!arrow->isEnabled());
    w->Live().SetConnectEnabled(false);
    QVERIFY(!connectButton->isEnabled() && !disconnectButton->isEnabled());

    w->Live().SetConnectCaptions(QStringLiteral("Start Timer"), QStringLiteral("Stop Timer"));
    QCOMPARE(connectButton->text(), QStringLiteral("Start Timer"));
    QCOMPARE(disconnectButton->text(), QStringLiteral("Stop Timer"));
    w->Live().HideConnectControls();
    QVERIFY(connectButton->isHidden() && disconnectButton->isHidden() && arrow->isHidden());

    auto *statusPanel = Child<QWidget>(w.get(), "PanelStatusList");
    auto *statusList = Child<QListWidget>(w.get(), "ListStatus");
    QVERIFY(statusPanel->isHidden());
    w->Live().ClearStatusList();
    w->Live().AppendStatus(QStringLiteral("Attempting connection to Dial A"));
    w->Live().AppendStatus(QStringLiteral("Port opened"));
    // The window must be laid out and exposed before widget geometry can be compared.
    w->resize(760, 460);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QApplication::processEvents();
    auto *todayCost = Child<QLabel>(w.get(), "LabelTodayCost");
    const QRect readoutBefore = todayCost->geometry();
    w->Live().ShowStatusList();
    QVERIFY(!statusPanel->isHidden());
    QApplication::processEvents();
    QCOMPARE(todayCost->geometry(), readoutBefore); // dialling moves no readout
    QCOMPARE(statusList->count(), 2);
    QCOMPARE(statusList->item(1)->text(), QStringLiteral("Port opened"));
    w->Live().HideStatusList();
    QVERIFY(statusPanel->isHidden());
    // Clearing empties the list while it is hidden too.
    w->Live().ClearStatusList();
    QCOMPARE(statusList->count(), 0);
}

void TestNetTimer::rightsDecideEditCommands()
{
    Fill();
    // Signed in as bob with both flags false, no edit command is shown.
    f->SignIn(QStringLiteral("bob"), false, false);
    auto w = h->Open();
    for (const char *name : {"ButtonEdit", "ButtonDelete", "ButtonDeleteAll"})
        QVERIFY(Child<QPushButton>(w.get(), name)->isHidden());
    QVERIFY(!Child<QPushButton>(w.get(), "ButtonPrint")->isHidden());
    QVERIFY(!w->EditCommandsVisible());
    // A user who is not an administrator sees only own entries.
    QCOMPARE(Text(w.get(), "LabelUser"), QStringLiteral("bob"));
    QVERIFY(Child<QToolButton>(w.get(), "ButtonUserList")->isHidden());
    // bob's two entries, the second and third.
    QCOMPARE(LogList(w.get())->model()->rowCount(), 2);
    // Without the right nothing is deleted or asked, even when called.
    SelectRows(LogList(w.get()), {0});
    w->DeleteSelected();
    w->DeleteAll();
    QCOMPARE(h->prompter.CallCount(), 0);
    // Entry 1 keeps provider 1; a deletion would have set it to 254.
    QCOMPARE(f->Entry(1).LogProvider, quint8(1));

    // With the third flag true the delete button appears, still disabled with nothing selected.
    f->SignIn(QStringLiteral("bob"), false, true);
    auto w2 = h->Open();
    QVERIFY(!Child<QPushButton>(w2.get(), "ButtonDelete")->isHidden());
    QVERIFY(!Child<QPushButton>(w2.get(), "ButtonDelete")->isEnabled());
}

void TestNetTimer::selectionEnablesEditCommands()
{
    Fill();
    auto w = h->Open();
    // Carries two booleans: whether the edit commands are visible and whether they are enabled.
    QSignalSpy changes(w.get(), &TfNetTimer::EditCommandsChanged);
    auto *del = Child<QPushButton>(w.get(), "ButtonDeleteAll");
    QVERIFY(del->isVisible());
    QVERIFY(!del->isEnabled());
    QVERIFY(w->EditCommandsVisible());
    QVERIFY(!w->EditCommandsEnabled());

    // Any selection enables the edit commands; here two rows.
    SelectRows(LogList(w.get()), {1, 2});
    QVERIFY(del->isEnabled());
    QVERIFY(Child<QPushButton>(w.get(), "ButtonEdit")->isEnabled());
    QVERIFY(!changes.isEmpty());
    QCOMPARE(changes.last(), (QList<QVariant>{true, true}));

    // A refresh that shows the same entries keeps the selection.
    w->RefreshLogView();
    QCOMPARE(LogList(w.get())->selectionModel()->selectedRows().size(), 2);
    QVERIFY(del->isEnabled());

    // One that shows others drops it.
    f->AddEntry(0, F::At(2026, 3, 1), 5);
    w->RefreshLogView();
    QVERIFY(!LogList(w.get())->selectionModel()->hasSelection());
    QVERIFY(!del->isEnabled());
    // Still visible, no longer enabled.
    QCOMPARE(changes.last(), (QList<QVariant>{true, false}));
}

void TestNetTimer::layoutIsReadAndWritten()
{
    Fill();
    SettingsStore &store = f->work.Store();
    // Settings are written before Open so the window reads them when it is created.
    store.Write(CallLogKeys::SortColumn, 7);
    store.Write(CallLogKeys::LogDateStart, DateToSerial(QDate(2026, 3, 8)));
    store.Write(CallLogKeys::LogDateEnd, DateToSerial(QDate(2026, 3, 9)));
    store.Write(CallLogKeys::ColumnWidth(1), 140);
    store.Write(CallLogKeys::ColumnWidth(2), 3); // below the minimum
    store.Write(CallLogKeys::ColumnPosition(7), 0);
    store.Write(CallLogKeys::ColumnPosition(0), 7);
    {
        auto w = h->Open();
        QHeaderView *header = LogList(w.get())->header();
        QCOMPARE(header->sortIndicatorSection(), 7);
        QCOMPARE(header->sectionSize(1), 140);
        // A stored width of 3 is raised to the minimum section size of 25.
        QCOMPARE(header->sectionSize(2), 25);
        // The stored positions swap columns 0 and 7 on screen.
        QCOMPARE(header->visualIndex(7), 0);
        QCOMPARE(header->visualIndex(0), 7);
        QCOMPARE(Text(w.get(), "LabelDateStart"), QStringLiteral("08/03/2026"));
        QCOMPARE(Text(w.get(), "LabelDateEnd"), QStringLiteral("09/03/2026"));
        // Only the entries inside the stored date range are listed.
        QCOMPARE(LogList(w.get())->model()->rowCount(), 2);
        // Only the mark: the log keeps its order at creation.
        QCOMPARE(Durations(*f), (QList<int>{300, 100, 200, 400}));

        // Changes made through the header and the window's slots are saved when it closes.
        header->resizeSection(5, 99);
        header->moveSection(header->visualIndex(3), 1);
        w->PickEndDate(QDate(2026, 3, 20));
        w->HeaderClicked(5);
        // close returns true only if the window accepts closing.
        QVERIFY(w->close());
    }
    QCOMPARE(store.Int(CallLogKeys::SortColumn), 5);
    QCOMPARE(store.Int(CallLogKeys::ColumnWidth(5)), 99);
    QCOMPARE(store.Int(CallLogKeys::ColumnPosition(3)), 1);
    // Column 7 keeps the position read at opening.
    QCOMPARE(store.Int(CallLogKeys::ColumnPosition(7)), 0);
    QCOMPARE(SerialToDate(store.Value(CallLogKeys::LogDateStart).toDouble()), QDate(2026, 3, 8));
    QCOMPARE(SerialToDate(store.Value(CallLogKeys::LogDateEnd).toDouble()), QDate(2026, 3, 20));
    // And the file holds them.
    SettingsStore reread(f->env.Paths.ConfigFile);
    QCOMPARE(reread.Int(CallLogKeys::ColumnWidth(5)), 99);
}

void TestNetTimer::headerClicks()
{
    Fill();
    auto w = h->Open();
    QTreeView *list = LogList(w.get());
    const QList<int> before = Durations(*f);
    // Clicks on columns 3, 4 and 2 leave the mark on column 2 and the log unchanged.
    for (int column : {3, 4, 2}) {
        ClickHeader(list, column);
        QCOMPARE(list->header()->sortIndicatorSection(), 2);
        QCOMPARE(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(Durations(*f), before);
    }
    ClickHeader(list, 5);
    QCOMPARE(list->header()->sortIndicatorSection(), 5);
    // Sorting by column 5 reorders the stored log by duration, shortest first; 100 seconds shows
    // as 0000:01:40.
    QCOMPARE(Durations(*f), (QList<int>{100, 200, 300, 400}));
    QCOMPARE(list->model()->index(0, 5).data().toString(), QStringLiteral("0000:01:40"));
    // The mark's direction means nothing: a second click changes nothing.
    ClickHeader(list, 5);
    QCOMPARE(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Costs are five times the durations, so sorting by cost gives the same order.
    ClickHeader(list, 7);
    QCOMPARE(Durations(*f), (QList<int>{100, 200, 300, 400}));
}

void TestNetTimer::deleteSelected()
{
    Fill();
    auto w = h->Open();
    // Rows follow stored order here, so view rows 0 and 2 are entries 0 and 2.
    SelectRows(LogList(w.get()), {0, 2});
    // The prompter answers the next question No, so the first click changes nothing.
    h->prompter.Queue(Prompter::No);
    QTest::mouseClick(Child<QPushButton>(w.get(), "ButtonDelete"), Qt::LeftButton);
    QCOMPARE(h->prompter.CallCount(), 1);
    const auto &ask = h->prompter.LastCall();
    QCOMPARE(ask.kind, int(Prompter::Confirmation));
    QCOMPARE(ask.variant, ScriptedPrompter::VariantYesNo);
    QCOMPARE(ask.text, QStringLiteral("Are you sure you want to remove the selected log entries?"));
    QCOMPARE(ask.helpTopic, QStringLiteral("::/Application Dialog Messages/Deleting items.htm"));
    QCOMPARE(LogList(w.get())->model()->rowCount(), 4);

    h->prompter.Queue(Prompter::Yes);
    QTest::mouseClick(Child<QPushButton>(w.get(), "ButtonDelete"), Qt::LeftButton);
    // Deleted entries get provider 254 and stay in the log; Count does not drop.
    QCOMPARE(f->Entry(0).LogProvider, quint8(254));
    QCOMPARE(f->Entry(1).LogProvider, quint8(1));
    QCOMPARE(f->Entry(2).LogProvider, quint8(254));
    QCOMPARE(f->work.CallLog().Count, quint16(4));
    QCOMPARE(LogList(w.get())->model()->rowCount(), 2);
    QVERIFY(!LogList(w.get())->selectionModel()->hasSelection());
    QVERIFY(!Child<QPushButton>(w.get(), "ButtonDelete")->isEnabled());
    // With 2 items left the caption stays plain and the tooltip carries the count.
    QCOMPARE(Text(w.get(), "PanelTotal7"), QStringLiteral("Total items  "));
    QCOMPARE(Child<QLabel>(w.get(), "PanelTotal7")->toolTip(), QStringLiteral("Total items = 2 "));
}

void TestNetTimer::deleteAllWithProviderFilter()
{
    Fill();
    auto w = h->Open();
    // Clicking the label opens the provider menu as a popup.
    QTest::mouseClick(Child<ClickLabel>(w.get(), "LabelProvider"), Qt::LeftButton);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList captions;
    for (QAction *a : menu->actions())
        captions.append(a->text());
    QCOMPARE(captions, (QStringList{"All Providers", "Dial A", "Dial B"}));
    // The menu is at least as wide as the label it drops from.
    QVERIFY(menu->width() >= Child<QWidget>(w.get(), "LabelProvider")->width());
    menu->actions()[1]->trigger();
    menu->close();
    QCOMPARE(Text(w.get(), "LabelProvider"), QStringLiteral("Dial A"));
    // "All Providers" comes first in the menu, so action 1 is the first provider, tag 0.
    QCOMPARE(w->View().Filter().Provider.Tag, 0);
    QCOMPARE(LogList(w.get())->model()->rowCount(), 2);

    h->prompter.Queue(Prompter::Yes);
    // Removes every entry the filter shows, after one confirmation.
    w->DeleteAll();
    QCOMPARE(h->prompter.LastCall().text,
             QStringLiteral("Are you sure you want to completely remove all these log entries?"));
    QCOMPARE(h->prompter.LastCall().helpTopic,
             QStringLiteral("::/Application Dialog Messages/Deleting items.htm"));
    QCOMPARE(f->Entry(0).LogProvider, quint8(254));
    QCOMPARE(f->Entry(2).LogProvider, quint8(254));
    QCOMPARE(f->Entry(1).LogProvider, quint8(1));
    QCOMPARE(f->Entry(3).LogProvider, quint8(1));
    // Entries 0 and 2 belonged to the chosen provider; the other provider's entries stay, and the
    // filter is kept.
    QCOMPARE(LogList(w.get())->model()->rowCount(), 0);
    QCOMPARE(Text(w.get(), "LabelProvider"), QStringLiteral("Dial A"));
}

void TestNetTimer::providerListNeedsProviders()
{
    // No Fill: with no providers, neither the label nor its arrow opens a menu.
    auto w = h->Open();
    QTest::mouseClick(Child<ClickLabel>(w.get(), "LabelProvider"), Qt::LeftButton);
    QTest::mouseClick(Child<QToolButton>(w.get(), "ButtonProviderList"), Qt::LeftButton);
    QVERIFY(!QApplication::activePopupWidget());
}

void TestNetTimer::userListForAdministratorsOnly()
{
    Fill();
    auto w = h->Open();
    QTest::mouseClick(Child<QToolButton>(w.get(), "ButtonUserList"), Qt::LeftButton);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // "All Users" and the two users.
    QCOMPARE(menu->actions().size(), 3);
    menu->actions()[2]->trigger();
    menu->close();
    QCOMPARE(Text(w.get(), "LabelUser"), QStringLiteral("bob"));
    // bob has tag 1, being the second user added.
    QCOMPARE(w->View().Filter().User.Tag, 1);
    QCOMPARE(LogList(w.get())->model()->rowCount(), 2);

    // Signed in with the second flag false, the user filter offers no menu, even under this name.
    f->SignIn(QStringLiteral("Administrator"), false, true);
    auto w2 = h->Open();
    QTest::mouseClick(Child<ClickLabel>(w2.get(), "LabelUser"), Qt::LeftButton);
    QVERIFY(!QApplication::activePopupWidget());
}

void TestNetTimer::calendarPicksDates()
{
    Fill();
    auto w = h->Open();
    auto *startPanel = Child<ClickLabel>(w.get(), "LabelDateStart");
    QTest::mouseClick(startPanel, Qt::LeftButton);
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    auto *calendar = popup->findChild<QCalendarWidget *>();
    QVERIFY(calendar);
    QCOMPARE(calendar->selectedDate(), QDate::fromString(startPanel->text(), u"dd/MM/yyyy"));
    // The popup opens just under the panel, 2 pixels left of and 2 up from its bottom-left corner.
    QCOMPARE(popup->pos(), startPanel->mapToGlobal(QPoint(-2, startPanel->height() - 2)));

    // Emitting the calendar's clicked signal picks that day without a mouse.
    Q_EMIT calendar->clicked(QDate(2026, 5, 1)); // after the range end
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(Text(w.get(), "LabelDateStart"), QStringLiteral("01/05/2026"));
    // A start after the end pulls the end up to the same day, leaving no entries.
    QCOMPARE(Text(w.get(), "LabelDateEnd"), QStringLiteral("01/05/2026"));
    QCOMPARE(LogList(w.get())->model()->rowCount(), 0);

    w->PickStartDate(QDate(2026, 3, 8)); // before the end: the end stays
    QCOMPARE(Text(w.get(), "LabelDateEnd"), QStringLiteral("01/05/2026"));
    // Three of the four entries fall between the new start and the end.
    QCOMPARE(LogList(w.get())->model()->rowCount(), 3);
    QTest::mouseClick(Child<QToolButton>(w.get(), "ButtonDateEnd"), Qt::LeftButton);
    popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    popup->close(); // closing without a choice changes nothing
    QCOMPARE(Text(w.get(), "LabelDateEnd"), QStringLiteral("01/05/2026"));
    // An end before the start pulls the start back to it, leaving one entry.
    w->PickEndDate(QDate(2026, 3, 8));
    QCOMPARE(Text(w.get(), "LabelDateStart"), QStringLiteral("08/03/2026"));
    QCOMPARE(LogList(w.get())->model()->rowCount(), 1);
}

void TestNetTimer::totalPanelsToggle()
{
    Fill();
    auto w = h->Open();
    auto *panel = Child<ClickLabel>(w.get(), "PanelTotal1");
    // The panel's background before it is clicked.
    const QColor face = panel->palette().color(QPalette::Window);
    // 5000 / 4 = 0.125 rounds half to even.
    QCOMPARE(panel->toolTip(), QStringLiteral("Avg Cost = £ 0.12"));
    QTest::mouseClick(panel, Qt::LeftButton);
    QCOMPARE(panel->text(), QStringLiteral("£ 0.12 "));
    const QColor shaded = panel->palette().color(QPalette::Window);
    // A shown value is shaded: red and blue rise by 32, capped at 255.
    QCOMPARE(shaded.red(), qMin(255, face.red() + 32));
    QCOMPARE(shaded.blue(), qMin(255, face.blue() + 32));
    // The value follows refreshes while shown.
    f->Entry(0).LogCost = 5500;
    w->RefreshLogView();
    // 9000 over 4 entries is 2250, or 0.225, which half-to-even rounding shows as 0.22.
    QCOMPARE(panel->text(), QStringLiteral("£ 0.22 "));
    // The arrow button beside the panel hides the value and restores the caption and colour.
    QTest::mouseClick(Child<QToolButton>(w.get(), "ButtonTotal1"), Qt::LeftButton);
    QCOMPARE(panel->text(), QStringLiteral("Avg Cost  "));
    QCOMPARE(panel->palette().color(QPalette::Window), face);
    QCOMPARE(Child<QToolButton>(w.get(), "ButtonTotal1")->toolTip(),
             QStringLiteral("Click to toggle the result"));
}

void TestNetTimer::totalsRebuiltOnlyOffline()
{
    Fill();
    // While online, opening must leave the totals alone.
    h->online = true;
    f->work.Providers().Records[0].TodaySeconds = 7;
    auto w = h->Open();
    QCOMPARE(f->work.Providers().Records[0].TodaySeconds, 7);
    h->online = false;
    w->RefreshLogView();
    // Offline, the refresh rebuilds them from the log: of provider 0's entries only the 200-second
    // one falls on the fixture's current day.
    QCOMPARE(f->work.Providers().Records[0].TodaySeconds, 200);
    // bob has two entries in the log.
    QCOMPARE(f->work.Users().Records[1].Uses, 2);
    QCOMPARE(h->statistics, 2);
}

void TestNetTimer::editEntry()
{
    Fill();
    auto w = h->Open();
    SelectRows(LogList(w.get()), {1});
    const rcalllog before = f->Entry(1);

    // Cancel after changes leaves everything as it was.
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<TEditCall *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        Child<QSpinBox>(dialog, "EditTime0")->setValue(3);
        dialog->reject();
    });
    QTest::mouseClick(Child<QPushButton>(w.get(), "ButtonEdit"), Qt::LeftButton);
    // Rejecting discards the changes made in the dialog.
    QCOMPARE(f->Entry(1).StartStamp, before.StartStamp);
    QCOMPARE(f->Entry(1).LogDuration, before.LogDuration);

    QString provider;
    QTimer::singleShot(0, this, [&provider] {
        auto *dialog = qobject_cast<TEditCall *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        provider = dialog->findChild<QLineEdit *>(QStringLiteral("EditProvider"))->text();
        // Entry 1 started at 09:00:00 and lasted 100 s, so its end was 09:01:40; setting hour 11
        // and minute 30 keeps the 40 seconds.
        Child<QSpinBox>(dialog, "EditTime3")->setValue(11);
        Child<QSpinBox>(dialog, "EditTime4")->setValue(30);
        // The year is stored with two digits, 99.
        Child<QDateEdit>(dialog, "EditStartDate")->setDate(QDate(1999, 3, 8));
        Child<QLineEdit>(dialog, "EditCost")->setText(QStringLiteral("1.23456"));
        dialog->accept();
    });
    w->EditEntry();
    // Entry 1 belongs to the second provider.
    QCOMPARE(provider, QStringLiteral("Dial B"));
    const rcalllog &e = f->Entry(1);
    QCOMPARE(e.EndStamp.Hour(), quint8(11));
    QCOMPARE(e.EndStamp.Minute(), quint8(30));
    QCOMPARE(e.LogDuration, 2 * 3600 + 30 * 60 + 40); // 09:00:00 to 11:30:40
    // Same rounding as in the dialog: 1.23456 becomes 12346.
    QCOMPARE(e.LogCost, Money(12346));
    QCOMPARE(e.StartStamp.Year2(), quint8(99));
    // The view was rebuilt: a start in 2099 is out of range.
    QCOMPARE(LogList(w.get())->model()->rowCount(), 3);
}

void TestNetTimer::printGoesToPrinter()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The PDF's text is read back with pdftotext, so without it the check cannot run.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed; the printed text cannot be read");
    Fill();
    const QString pdf = m_dir->filePath(QStringLiteral("report.pdf"));
    int printers = 0;
    // Counts the printers made; each writes a high-resolution PDF to the same file.
    h->printer = [&] {
        ++printers;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    };
    // Enough entries for more than one page.
    for (int i = 0; i < 120; ++i)
        f->AddEntry(0, F::At(2026, 3, 1, 10, 0, i % 60), 60 + i, 100);
    auto w = h->Open();

    // Declining the confirmation must not even create a printer.
    h->prompter.Queue(Prompter::No);
    w->PrintLog();
    QCOMPARE(h->prompter.LastCall().text,
             QStringLiteral("Click YES to start printing to your default printer."));
    QCOMPARE(h->prompter.LastCall().kind, int(Prompter::Confirmation));
    QCOMPARE(printers, 0);

    h->prompter.Queue(Prompter::Yes);
    QTest::mouseClick(Child<QPushButton>(w.get(), "ButtonPrint"), Qt::LeftButton);
    QCOMPARE(printers, 1);
    QCOMPARE(h->previews, 1);
    // The two confirmations and nothing else.
    QCOMPARE(h->prompter.CallCount(), 2); // no warning

    QProcess run;
    // -layout keeps the columns apart, "-" sends the text to standard output, and pages are
    // separated by form feeds.
    run.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(run.waitForFinished(30000));
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Tollbeam - Call Log as at 10/03/2026")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Log entries from: 07/02/2026 to 10/04/2026")));
    QVERIFY(QRegularExpression(QStringLiteral("Total Items:\\s+124")).match(text).hasMatch());
    QVERIFY(!text.contains(QStringLiteral("-unknown-")));
    QVERIFY(text.contains(QStringLiteral("None")));
    QVERIFY(text.contains(QStringLiteral("0000:02:59"))); // the last entry, on a later page
    QVERIFY(text.count(u'\f') >= 2);                      // several pages
    // The progress bar is hidden again once printing ends.
    QVERIFY(Child<QProgressBar>(w.get(), "ProgressLog")->isHidden());
}

void TestNetTimer::printFailuresWarn()
{
    Fill();
    h->printer = [] { return std::unique_ptr<QPrinter>(); }; // no printer
    auto w = h->Open();

    // Without a printer the report is offered as PDF; declining ends quietly.
    h->pdfPath.clear();
    h->prompter.Queue(Prompter::Yes);
    w->PrintLog();
    // Only the PDF offer was asked; an empty name ends without preview or message.
    QCOMPARE(h->prompter.CallCount(), 1);
    QCOMPARE(h->previews, 0);

    // A name without an extension gets ".pdf", and the user is told where.
    h->pdfPath = m_dir->filePath(QStringLiteral("call log"));
    h->prompter.Queue(Prompter::Yes);
    w->PrintLog();
    const QString pdf = h->pdfPath + QStringLiteral(".pdf");
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.read(5), QByteArray("%PDF-"));
    // The PDF offer and the message naming the file.
    QCOMPARE(h->prompter.CallCount(), 3);
    QCOMPARE(h->prompter.LastCall().kind, int(Prompter::Information));
    QVERIFY2(h->prompter.LastCall().text.contains(pdf), qPrintable(h->prompter.LastCall().text));

    // A PDF that cannot be written warns.
    const QString plain = m_dir->filePath(QStringLiteral("plain"));
    // A regular file named "plain" makes any path beneath it impossible to create.
    QVERIFY(WriteWholeFile(plain, "x"));
    h->pdfPath = plain + QStringLiteral("/report.pdf");
    h->prompter.Queue(Prompter::Yes);
    w->PrintLog();
    // The offer and the warning; the warning uses the printer failure text.
    QCOMPARE(h->prompter.CallCount(), 5);
    const auto &warning = h->prompter.LastCall();
    QCOMPARE(warning.variant, ScriptedPrompter::VariantNotice);
    QCOMPARE(warning.kind, int(Prompter::Warning));
    QCOMPARE(warning.text, QStringLiteral("Error while printing TBM call log report, please "
                                          "check your printer setup."));

    // A printer that cannot start its document.
    const QString blocker = plain;
    h->printer = [blocker] {
        auto p = std::make_unique<QPrinter>();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(blocker + QStringLiteral("/report.pdf"));
        return p;
    };
    auto w2 = h->Open();
    // This call asks nothing before printing, so the count rises by the warning alone.
    QVERIFY(!w2->WriteLogReport(true, QString()));
    QCOMPARE(h->prompter.LastCall().kind, int(Prompter::Warning));
    QCOMPARE(h->prompter.CallCount(), 6);
}

void TestNetTimer::exportMatchesCommandLine()
{
    // The command line runs on the machine's clock and locale; the window here
    // does too, on a workspace started from the same folder.
    {
        // Real clock and system locale, because the command-line tool uses both and its output
        // must match byte for byte.
        F writer(m_dir->path(), QDateTime::currentDateTime(), QLocale::system());
        const QDate today = writer.clock.Today();
        writer.AddProvider(QStringLiteral("Dial A"));
        writer.AddProvider(QStringLiteral("Dial B"));
        writer.AddTariff(1, QStringLiteral("Peak"));
        writer.AddUser(QStringLiteral("Administrator"));
        // Entries are dated back from the current day of the same clock the tool reads.
        writer.AddEntry(0, QDateTime(today.addDays(-3), QTime(10, 0)), 300, 1500, 1);
        writer.AddEntry(1, QDateTime(today.addDays(-2), QTime(23, 59)), 100, 500, 1);
        writer.AddEntry(0, QDateTime(today, QTime(0, 1)), 200, 1000, 9, QStringLiteral("bob"));
        QVERIFY(writer.work.SaveProviders().Ok);
        QVERIFY(writer.work.SaveCallLog().Ok);
        QVERIFY(writer.work.SaveTariffs().Ok);
        // Saving before the scope ends puts every table on disk for the reader.
        QVERIFY(writer.work.SaveUsers().Ok);
    }
    F reader(m_dir->path(), QDateTime::currentDateTime(), QLocale::system());
    // Starting loads the saved tables from the shared folder.
    reader.work.Start();
    reader.SignIn(QStringLiteral("Administrator"), true, true);
    Host host(reader);
    // A name typed without an extension gets ".txt"; the user is told where
    // the file went.
    host.exportPath = m_dir->filePath(QStringLiteral("export"));
    auto w = host.Open();
    // Filters to the first provider by name and tag, as --provider does for the tool.
    w->ChooseProvider({QStringLiteral("Dial A"), 0});
    QTest::mouseClick(Child<QPushButton>(w.get(), "ButtonExport"), Qt::LeftButton);
    QCOMPARE(host.prompter.CallCount(), 1);
    QCOMPARE(host.prompter.LastCall().kind, int(Prompter::Information));
    const QString written = host.exportPath + QStringLiteral(".txt");
    QVERIFY2(host.prompter.LastCall().text.contains(written),
             qPrintable(host.prompter.LastCall().text));
    const QByteArray exported = ReadWholeFile(written);
    QVERIFY(exported.contains("Provider:\tDial A\r\n"));
    // Tariff, cost and user separated by tabs; the 1500 ten-thousandths show as 0.15.
    QVERIFY(exported.contains("\tPeak\t0.15\tAdministrator\r\n"));

    QProcess cli;
    cli.start(QStringLiteral(TOLLBEAM_CLI_PATH),
              {QStringLiteral("--data-dir"), reader.env.Paths.DataDir, QStringLiteral("--config"),
               reader.env.Paths.ConfigFile, QStringLiteral("report"), QStringLiteral("--provider"),
               QStringLiteral("Dial A")});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);
    // The tool writes the report to standard output, which must equal the exported file byte for
    // byte.
    QCOMPARE(cli.readAllStandardOutput(), exported);

    // A cancelled save dialog writes nothing and says nothing.
    host.exportPath.clear();
    w->ExportLog();
    // Still the one message from the first export.
    QCOMPARE(host.prompter.CallCount(), 1);
}

void TestNetTimer::exportFailureWarns()
{
    Fill();
    const QString blocker = m_dir->filePath(QStringLiteral("plain"));
    QVERIFY(WriteWholeFile(blocker, "x"));
    // A path under a regular file cannot be created.
    h->exportPath = blocker + QStringLiteral("/log.txt");
    auto w = h->Open();
    w->ExportLog();
    QCOMPARE(h->prompter.CallCount(), 1);
    QCOMPARE(h->prompter.LastCall().kind, int(Prompter::Warning));
    // Export failures reuse the printing warning text.
    QCOMPARE(h->prompter.LastCall().text,
             QStringLiteral("Error while printing TBM call log report, please check your "
                            "printer setup."));
}

QTEST_MAIN(TestNetTimer)
#include "tst_nettimer.moc"
