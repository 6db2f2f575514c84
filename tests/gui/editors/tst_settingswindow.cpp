/*
 * Tests the settings window, which has a tree of sections and records, a stacked editor area, and
 * New, Edit, Delete, Save and Cancel buttons whose state follows the selected node, the signed-in
 * user's rights and whether a session is active. Each test builds a Harness on a fresh temporary
 * directory, adds tariffs or users straight into the workspace's record arrays and signs a user in
 * if needed. Only then does it open the window at a start section. Alarms, users and own details
 * get FakeEditor panels through the SettingsServices factories, so tests can watch the calls the
 * window makes, while tariffs and general preferences use the real editors. The last test checks a
 * saved tariff with the command-line tool run on the same data directory.
 */
#include "base/core/settingskeys.h"
#include "base/core/settingssection.h"
#include "base/core/workspace.h"
#include "gui/editors/callcharges.h"
#include "gui/editors/editorpanel.h"
#include "gui/editors/gensettings.h"
#include "gui/editors/settingswindow.h"
#include "support/fakeclock.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// Lets SettingsSection values travel through the QTest data columns and QFETCH.
Q_DECLARE_METATYPE(SettingsSection)

namespace {

// An editor of a later section (alarms, users, own details): it enters
// editing on Add and Edit and leaves it on Save and Cancel, unless told to
// refuse the Save.
class FakeEditor : public EditorPanel
{
public:
    using EditorPanel::EditorPanel;
    QStringList Calls;
    bool RefuseSave = false;

    void ShowRecord() override { Calls << QStringLiteral("show"); }
    void Add() override
    {
        Calls << QStringLiteral("add");
        SetEditing(true);
    }
    void Edit() override
    {
        Calls << QStringLiteral("edit");
        SetEditing(true);
    }
    void Save() override
    {
        Calls << QStringLiteral("save");
        if (!RefuseSave)
            SetEditing(false);
    }
    void Cancel() override
    {
        Calls << QStringLiteral("cancel");
        SetEditing(false);
    }
    void Delete() override { Calls << QStringLiteral("delete"); }
};

struct Harness
{
    // Members are initialised in declaration order (env, clock, work), so both env and clock exist
    // before work is built on them.
    explicit Harness(const QString &root) : env(TestEnvironment(root)), work(env, clock)
    {
        // As at a first start: the log-in makes the administrator.
        QDir().mkpath(env.Paths.DataDir);
        // The data directory is created first, and the login users are loaded into it before the
        // workspace starts.
        LoadLoginUsers(work.Files(), clock.Today());
        work.Start();
    }

    void AddTariff(const QString &name, int start, int end, int kind = 1, int value = 0)
    {
        // Appends at index Count and then bumps Count; TariffId is Count + 1, so the first tariff
        // added gets id 1.
        rtariff &t = work.Tariffs().Records[work.Tariffs().Count];
        t.TariffId = quint16(work.Tariffs().Count + 1);
        t.TariffName = name;
        t.StartTime = start;
        t.EndTime = end;
        t.ChargeUnit = 1;
        t.UnitSeconds = 60;
        t.ChargeType = 1;
        t.WhenKind = quint8(kind);
        t.WhenValue = value;
        work.Tariffs().Count = quint16(work.Tariffs().Count + 1);
    }

    void AddUser(const QString &name, bool admin)
    {
        // ruser() resets the slot so no fields are left from an earlier record, then Count grows
        // by one.
        ruser &u = work.Users().Records[work.Users().Count];
        u = ruser();
        u.LoginName = name;
        u.IsAdministrator = admin;
        work.Users().Count = quint16(work.Users().Count + 1);
    }

    void SignIn(const QString &name) { work.SignIn(name); }

    SettingsServices Services()
    {
        // SessionActive reads sessionActive each time the window asks, so changing the flag after
        // the Harness is built still takes effect.
        SettingsServices s{
            .Work = work, .Prompts = prompter, .SessionActive = [this] { return sessionActive; }};
        // Each time the window asks for one of these three editors it gets a new FakeEditor, and
        // fakes keeps the latest one per section so a test can read its Calls.
        for (SettingsSection kind :
             {SettingsSection::Alarms, SettingsSection::Users, SettingsSection::OwnDetails}) {
            s.Editors.insert(kind, [this, kind](QWidget *parent) {
                auto *editor = new FakeEditor(parent);
                fakes[kind] = editor;
                return editor;
            });
        }
        return s;
    }

    std::unique_ptr<TSettings> Open(SettingsSection section)
    {
        auto window = std::make_unique<TSettings>(Services(), section);
        // Shown at once, so visibility checks and close() behave as they would on screen.
        window->show();
        return window;
    }

    Workspace::Environment env;
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Workspace work;
    ScriptedPrompter prompter;
    // Read through the SessionActive callback; when true, New, Edit and Delete are turned off.
    bool sessionActive = false;
    // The latest FakeEditor made for each section, created with the window's widget as parent.
    QHash<SettingsSection, FakeEditor *> fakes;
};

// The window's widgets, found by object name.
QTreeWidget *Tree(const TSettings &w)
{
    return Child<QTreeWidget>(&w, QStringLiteral("vst"));
}

QPushButton *Button(const TSettings &w, const char *name)
{
    return Child<QPushButton>(&w, QLatin1String(name));
}

// The editor in front, or null while a section's texts are shown.
EditorPanel *ShownEditor(const TSettings &w)
{
    // qobject_cast gives null when the stacked area's current page is not an EditorPanel, as with
    // the section texts.
    return qobject_cast<EditorPanel *>(
        Child<QStackedWidget>(&w, QStringLiteral("PanelEditor"))->currentWidget());
}

// The tariff editor once the window made it, else null.
TCallCharges *TariffEditor(const TSettings &w)
{
    // Uses findChild directly, so the result is simply null before the window has made a tariff
    // editor.
    return w.findChild<TCallCharges *>(QStringLiteral("TCallCharges"));
}

QLineEdit *TariffName(const TCallCharges *editor)
{
    return Child<QLineEdit>(editor, QStringLiteral("EditTariffName"));
}

struct Buttons
{
    // Enabled states of New, Edit, Delete, Save and Cancel, in that order; the defaulted == lets
    // whole states be compared.
    bool add, edit, remove, save, cancel;
    bool operator==(const Buttons &) const = default;
};

Buttons StateOf(const TSettings &w)
{
    return {Button(w, "ButtonNew")->isEnabled(), Button(w, "ButtonEdit")->isEnabled(),
            Button(w, "ButtonDelete")->isEnabled(), Button(w, "ButtonSave")->isEnabled(),
            Button(w, "ButtonCancel")->isEnabled()};
}

// Whether a node is the one of this section (index -1) or record.
bool IsNode(const QTreeWidgetItem *node, SettingsSection section, int index)
{
    return TSettings::NodeSection(node) == section && TSettings::NodeIndex(node) == index;
}

char *Describe(const Buttons &b)
{
    // QTest frees the string that toString returns, so the text is copied onto the heap with
    // qstrdup.
    return qstrdup(QStringLiteral("add %1 edit %2 delete %3 save %4 cancel %5")
                       .arg(b.add)
                       .arg(b.edit)
                       .arg(b.remove)
                       .arg(b.save)
                       .arg(b.cancel)
                       .toLatin1()
                       .constData());
}

} // namespace

namespace QTest {
// Lets QCOMPARE print both Buttons values when they differ.
template <> char *toString(const Buttons &b)
{
    return Describe(b);
}
} // namespace QTest

class TestSettingsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void startSectionIsSelected_data();
    void startSectionIsSelected();
    void userWithoutRightsBrowsesOnly();
    void administratorNodeIsNotDeletable();
    void closeDuringEditWarnsAndStays();
    void refusedSaveKeepsTheEditOpen();
    void deleteRemovesTheNodeAtOnce();
    void editorsAreMadeOnceAndHidden();
    void noAddOrEditWhileConnected();
    void sizeIsRemembered();
    void tariffSavedInTheWindowIsTheOneTheCliUses();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettingsWindow::startSectionIsSelected_data()
{
    QTest::addColumn<SettingsSection>("section");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<SettingsSection>("node"); // the section whose node is selected
    QTest::addColumn<QString>("heading");
    // Each row opens the window at one section; the last row opens Users as a non-administrator,
    // so the OwnDetails node is selected instead, with its own heading.
    QTest::newRow("settings") << SettingsSection::General << true << SettingsSection::General
                              << "General Preferences";
    QTest::newRow("alarms") << SettingsSection::Alarms << true << SettingsSection::Alarms
                            << "Alarms and Alerts";
    QTest::newRow("providers") << SettingsSection::Providers << true << SettingsSection::Providers
                               << "Dialup Providers";
    QTest::newRow("tariffs") << SettingsSection::Tariffs << true << SettingsSection::Tariffs
                             << "Charges and Tariffs";
    QTest::newRow("users") << SettingsSection::Users << true << SettingsSection::Users
                           << "Tollbeam Users";
    QTest::newRow("own details") << SettingsSection::Users << false << SettingsSection::OwnDetails
                                 << "Tollbeam User";
}

void TestSettingsWindow::startSectionIsSelected()
{
    QFETCH(SettingsSection, section);
    QFETCH(bool, admin);
    QFETCH(SettingsSection, node);
    QFETCH(QString, heading);
    Harness h(m_dir->path());
    // One tariff exists, yet opening at Tariffs selects the section node, so New is on and Edit
    // stays off.
    h.AddTariff(QStringLiteral("Peak"), 0, 3600);
    // Rows without the admin flag sign in a plain user before the window opens.
    if (!admin) {
        h.AddUser(QStringLiteral("John"), false);
        h.SignIn(QStringLiteral("John"));
    }
    auto w = h.Open(section);
    QCOMPARE(w->windowTitle(), QStringLiteral("Velmora - Tollbeam - Settings"));
    QTreeWidgetItem *current = Tree(*w)->currentItem();
    QVERIFY(current);
    // The selected node is the section itself (index -1), expanded, with its texts shown and no
    // editor in front.
    QVERIFY(IsNode(current, node, -1));
    QVERIFY(current->isExpanded());
    QCOMPARE(w->Heading(), heading);
    QCOMPARE(ShownEditor(*w), nullptr);
    if (node == SettingsSection::Tariffs) {
        QVERIFY(w->SectionKind() == SettingsSection::Tariffs);
        QCOMPARE(w->ExplanatoryTexts().at(0),
                 QStringLiteral("To benefit from Tollbeam main feature, one of the first things "
                                "you need to do is to set up your Tariffs. This is very useful "
                                "especially, if you like to keep track of your online telephone "
                                "costs."));
        QVERIFY(Button(*w, "ButtonNew")->isEnabled());
        QVERIFY(!Button(*w, "ButtonEdit")->isEnabled());
    }
    if (node == SettingsSection::Alarms) {
        QCOMPARE(w->ExplanatoryTexts().at(2),
                 QStringLiteral("You can either edit the default sample alarm \"Alarm 1\" by "
                                "selecting it and clicking on the edit button on the bottom of "
                                "this screen, or you can create your own alarms by clicking on "
                                "the Add button on the bottom of this screen."));
    }
    if (node == SettingsSection::Users)
        QVERIFY(w->ExplanatoryTexts().at(0).endsWith(QStringLiteral("departments. ")));
}

void TestSettingsWindow::userWithoutRightsBrowsesOnly()
{
    Harness h(m_dir->path());
    h.AddTariff(QStringLiteral("Peak"), 0, 3600);
    rprovider &p = h.work.Providers().Records[0];
    p = NewProvider(QStringLiteral("My Connection"), QDate(2026, 1, 1));
    h.work.Providers().Count = 1;
    ralert &a = h.work.Alerts().Records[0];
    a.AlarmDescription = QStringLiteral("Alarm 1");
    h.work.Alerts().Count = 1;
    h.AddUser(QStringLiteral("John"), false);
    h.SignIn(QStringLiteral("John"));
    QVERIFY(!h.work.User().IsAdmin);
    auto w = h.Open(SettingsSection::General);

    // Without rights the Users section is left out, and the user's own details node carries the
    // user's name.
    QVERIFY(!w->FindNode(SettingsSection::Users));
    QCOMPARE(w->FindNode(SettingsSection::OwnDetails, 0)->text(0), QStringLiteral("John"));
    // Expected buttons per node: only the general preferences and own details nodes offer Edit,
    // and nothing offers New or Delete.
    struct Case
    {
        SettingsSection section;
        int index;
        Buttons expected;
    } cases[] = {
        {SettingsSection::General, 0, {false, true, false, false, false}}, // preferences: Edit
        {SettingsSection::General, 2, {false, true, false, false, false}},
        {SettingsSection::Alarms, -1, {false, false, false, false, false}}, // browse only
        {SettingsSection::Alarms, 0, {false, false, false, false, false}},
        {SettingsSection::Providers, 0, {false, false, false, false, false}}, // browse only
        {SettingsSection::Tariffs, -1, {false, false, false, false, false}},  // browse only
        {SettingsSection::Tariffs, 0, {false, false, false, false, false}},
        {SettingsSection::OwnDetails, -1, {false, true, false, false, false}}, // Edit
        {SettingsSection::OwnDetails, 0, {false, true, false, false, false}},
    };
    for (const Case &c : cases) {
        QTreeWidgetItem *node = w->FindNode(c.section, c.index);
        QVERIFY(node);
        w->SelectNode(node);
        QVERIFY2(StateOf(*w) == c.expected,
                 qPrintable(QStringLiteral("%1 %2").arg(int(c.section)).arg(c.index)));
    }
    // The loop ended on own details record 0, so the heading names the signed-in user.
    QCOMPARE(w->Heading(), QStringLiteral("Tollbeam User: John"));

    // Editing the own details opens the edit state of the window.
    Button(*w, "ButtonEdit")->click();
    // The tree is locked, only Save and Cancel are on, and the fake editor has received edit.
    QVERIFY(w->EditInProgress());
    QVERIFY(!Tree(*w)->isEnabled());
    QCOMPARE(StateOf(*w), (Buttons{false, false, false, true, true}));
    QCOMPARE(h.fakes[SettingsSection::OwnDetails]->Calls.last(), QStringLiteral("edit"));
    // FakeEditor's Save leaves editing, so the window goes back to browsing with the same node
    // selected.
    Button(*w, "ButtonSave")->click();
    QVERIFY(!w->EditInProgress());
    QVERIFY(Tree(*w)->isEnabled());
    QVERIFY(IsNode(Tree(*w)->currentItem(), SettingsSection::OwnDetails, 0));
    QCOMPARE(StateOf(*w), (Buttons{false, true, false, false, false}));

    // The general preferences can be edited as well.
    w->SelectNode(w->FindNode(SettingsSection::General, 1));
    // General node 1 brings the real preferences editor to the front, opened on page 1.
    auto *prefs = qobject_cast<TGenSettings *>(ShownEditor(*w));
    QVERIFY(prefs);
    QCOMPARE(prefs->Page(), 1);
    Button(*w, "ButtonEdit")->click();
    QVERIFY(w->EditInProgress());
    Button(*w, "ButtonCancel")->click();
    QVERIFY(!w->EditInProgress());
}

void TestSettingsWindow::administratorNodeIsNotDeletable()
{
    Harness h(m_dir->path());
    h.AddUser(QStringLiteral("John"), false);
    // An administrator with an 80-character name; with the 8-character " (Admin)" mark its node
    // text is 88 long.
    h.AddUser(QString(80, u'A'), true);
    h.SignIn(QStringLiteral("Administrator"));
    QVERIFY(h.work.User().IsAdmin);
    auto w = h.Open(SettingsSection::Users);
    QTreeWidgetItem *admin = w->FindNode(SettingsSection::Users, 0);
    QCOMPARE(admin->text(0), QStringLiteral("Administrator (Admin)"));
    // The administrator node may not be deleted, so Delete is off while New and Edit stay on.
    QVERIFY(!TSettings::NodeMayDelete(admin));
    w->SelectNode(admin);
    QCOMPARE(w->Heading(), QStringLiteral("Tollbeam User: Administrator (Admin)"));
    QCOMPARE(StateOf(*w), (Buttons{true, true, false, false, false}));

    QTreeWidgetItem *john = w->FindNode(SettingsSection::Users, 1);
    QCOMPARE(john->text(0), QStringLiteral("John"));
    QVERIFY(TSettings::NodeMayDelete(john));
    w->SelectNode(john);
    QCOMPARE(StateOf(*w), (Buttons{true, true, true, false, false}));
    // Selecting a record node also makes that record the workspace's current user.
    QCOMPARE(h.work.Users().Current, quint16(1));

    // A long administrator name is cut to 88 characters with its mark.
    QCOMPARE(w->FindNode(SettingsSection::Users, 2)->text(0).size(), 88);
}

void TestSettingsWindow::closeDuringEditWarnsAndStays()
{
    Harness h(m_dir->path());
    h.AddTariff(QStringLiteral("Peak"), 0, 3600);
    auto w = h.Open(SettingsSection::Tariffs);
    w->SelectNode(w->FindNode(SettingsSection::Tariffs, 0));
    QCOMPARE(w->Heading(), QStringLiteral("0 Internet Tariff: Peak"));
    Button(*w, "ButtonEdit")->click();
    QVERIFY(w->EditInProgress());

    // close() returns false while editing; the prompter gets one warning notice and the window
    // stays open.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QCOMPARE(h.prompter.CallCount(), qsizetype(1));
    QCOMPARE(h.prompter.LastCall().variant, ScriptedPrompter::VariantNotice);
    QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Warning));
    QCOMPARE(h.prompter.LastCall().text,
             QStringLiteral("To keep the integrity of your data, please Save or Cancel your "
                            "current edit before closing this window."));
    // Escape also tries to close the window and raises the same warning a second time.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QCOMPARE(h.prompter.CallCount(), qsizetype(2));

    Button(*w, "ButtonCancel")->click();
    QVERIFY(!w->EditInProgress());
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    // After Cancel, close succeeds without another prompt.
    QCOMPARE(h.prompter.CallCount(), qsizetype(2));
}

void TestSettingsWindow::refusedSaveKeepsTheEditOpen()
{
    Harness h(m_dir->path());
    auto w = h.Open(SettingsSection::Tariffs);
    // New opens the real tariff editor on a record not yet stored.
    Button(*w, "ButtonNew")->click();
    auto *editor = qobject_cast<TCallCharges *>(ShownEditor(*w));
    QVERIFY(editor);
    // The heading names the record being made.
    QCOMPARE(w->Heading(), QStringLiteral("New tariff"));
    QVERIFY(w->EditInProgress());
    // With the name cleared, Save fails with an error prompt and the window stays in its edit
    // state.
    TariffName(editor)->clear();
    Button(*w, "ButtonSave")->click();
    QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Error));
    QVERIFY(h.prompter.LastCall().text.startsWith(
        QStringLiteral("Please enter a name for this Tariff\r\r")));
    QVERIFY(w->EditInProgress());
    QVERIFY(editor->IsEditing());
    QVERIFY(!Tree(*w)->isEnabled());
    QCOMPARE(StateOf(*w), (Buttons{false, false, false, true, true}));
    QVERIFY(!w->close());
    // A count of 0 confirms that the refused record was not added.
    QCOMPARE(h.work.Tariffs().Count, quint16(0));

    TariffName(editor)->setText(QStringLiteral("Evening"));
    Button(*w, "ButtonSave")->click();
    QVERIFY(!w->EditInProgress());
    // With a name given, Save stores the tariff and ends the edit state.
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
    // The tree shows the new tariff at once, selected.
    QCOMPARE(Tree(*w)->currentItem()->text(0), QStringLiteral("Evening"));
    QVERIFY(IsNode(Tree(*w)->currentItem(), SettingsSection::Tariffs, 0));
    QVERIFY(w->close());
}

void TestSettingsWindow::deleteRemovesTheNodeAtOnce()
{
    Harness h(m_dir->path());
    h.AddTariff(QStringLiteral("A"), 0, 3600);
    h.AddTariff(QStringLiteral("B"), 0, 3600, 5, 2004);
    h.AddTariff(QStringLiteral("C"), 0, 3600, 5, 2005);
    auto w = h.Open(SettingsSection::Tariffs);
    w->SelectNode(w->FindNode(SettingsSection::Tariffs, 1));
    QCOMPARE(w->Heading(), QStringLiteral("1 Internet Tariff: B"));
    // Each queued answer is handed to the next confirmation, so Yes lets this Delete go ahead.
    h.prompter.Queue(Prompter::Yes);
    Button(*w, "ButtonDelete")->click();
    // Deleting B at index 1 moves C up to index 1, and index 2 no longer exists.
    QCOMPARE(h.work.Tariffs().Count, quint16(2));
    QVERIFY(!w->FindNode(SettingsSection::Tariffs, 2));
    QCOMPARE(w->FindNode(SettingsSection::Tariffs)->childCount(), 2);
    QCOMPARE(w->FindNode(SettingsSection::Tariffs, 0)->text(0), QStringLiteral("A"));
    QCOMPARE(w->FindNode(SettingsSection::Tariffs, 1)->text(0), QStringLiteral("C"));
    // What took the removed tariff's place is shown.
    QVERIFY(IsNode(Tree(*w)->currentItem(), SettingsSection::Tariffs, 1));
    QCOMPARE(w->Heading(), QStringLiteral("1 Internet Tariff: C"));

    // Answering No keeps everything.
    h.prompter.Queue(Prompter::No);
    Button(*w, "ButtonDelete")->click();
    QCOMPARE(w->FindNode(SettingsSection::Tariffs)->childCount(), 2);

    // With the last tariff gone the section is shown.
    h.prompter.Queue(Prompter::Yes);
    // C, now the last node, is deleted and nothing takes its place, so the section node is
    // selected and the section heading shown.
    Button(*w, "ButtonDelete")->click();
    QCOMPARE(w->FindNode(SettingsSection::Tariffs)->childCount(), 1);
    QVERIFY(IsNode(Tree(*w)->currentItem(), SettingsSection::Tariffs, -1));
    QCOMPARE(w->Heading(), QStringLiteral("Charges and Tariffs"));
}

void TestSettingsWindow::editorsAreMadeOnceAndHidden()
{
    Harness h(m_dir->path());
    h.AddTariff(QStringLiteral("A"), 0, 3600);
    h.AddTariff(QStringLiteral("B"), 7200, 9000);
    auto w = h.Open(SettingsSection::Tariffs);
    // No tariff editor exists until a tariff node is first selected.
    QVERIFY(!TariffEditor(*w));
    w->SelectNode(w->FindNode(SettingsSection::Tariffs, 0));
    TCallCharges *editor = TariffEditor(*w);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(TariffName(editor)->text(), QStringLiteral("A"));
    // Moving to another section hides the editor but keeps it.
    w->SelectNode(w->FindNode(SettingsSection::General, 0));
    QVERIFY(!editor->isVisible());
    w->SelectNode(w->FindNode(SettingsSection::Tariffs, 1));
    // Returning to the tariffs reuses that one editor, now loaded with B, and makes tariff 1 the
    // current one.
    QCOMPARE(w->findChildren<TCallCharges *>().size(), 1);
    QCOMPARE(TariffEditor(*w), editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(TariffName(editor)->text(), QStringLiteral("B"));
    QCOMPARE(h.work.Tariffs().Current, quint16(1));
    // A section node shows its texts instead.
    w->SelectNode(w->FindNode(SettingsSection::Tariffs));
    QCOMPARE(ShownEditor(*w), nullptr);
    QVERIFY(!editor->isVisible());
}

void TestSettingsWindow::noAddOrEditWhileConnected()
{
    Harness h(m_dir->path());
    h.AddTariff(QStringLiteral("A"), 0, 3600);
    // Set before Open, so the window sees an active session from the start.
    h.sessionActive = true;
    auto w = h.Open(SettingsSection::Tariffs);
    w->SelectNode(w->FindNode(SettingsSection::Tariffs, 0));
    // With a session active every button is off, even on a record node.
    QCOMPARE(StateOf(*w), (Buttons{false, false, false, false, false}));
    // The buttons say why they are off.
    for (const char *name : {"ButtonNew", "ButtonEdit", "ButtonDelete"})
        QVERIFY2(!Button(*w, name)->toolTip().isEmpty(), name);
    // The section's own Add (and the users' and alarms' ones) cannot act
    // either.
    for (SettingsSection section :
         {SettingsSection::Tariffs, SettingsSection::Users, SettingsSection::Alarms}) {
        w->SelectNode(w->FindNode(section, -1));
        QVERIFY(!Button(*w, "ButtonNew")->isEnabled());
    }
    w->SelectNode(w->FindNode(SettingsSection::Tariffs, 0));
    // Even when the click comes, nothing starts.
    w->ButtonNewClick();
    w->ButtonEditClick();
    w->ButtonDeleteClick();
    QVERIFY(!w->EditInProgress());
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
    QCOMPARE(h.work.Settings().LastTariffIdNumber, 0);
    QCOMPARE(h.prompter.CallCount(), qsizetype(0));
}

void TestSettingsWindow::sizeIsRemembered()
{
    Harness h(m_dir->path());
    {
        auto w = h.Open(SettingsSection::General);
        // A new window is at least 679 by 426; the size set before close() is applied to the next
        // window opened on the same workspace.
        QVERIFY(w->width() >= 679 && w->height() >= 426);
        w->resize(900, 600);
        QVERIFY(w->close());
    }
    auto again = h.Open(SettingsSection::General);
    QCOMPARE(again->size(), QSize(900, 600));
}

void TestSettingsWindow::tariffSavedInTheWindowIsTheOneTheCliUses()
{
    Harness h(m_dir->path());
    auto w = h.Open(SettingsSection::Tariffs);
    // Saves a tariff named Evening rate starting at hour 18, then asks the command-line tool which
    // tariff applies at 19:30 on the clock's day.
    Button(*w, "ButtonNew")->click();
    auto *editor = qobject_cast<TCallCharges *>(ShownEditor(*w));
    QVERIFY(editor);
    TariffName(editor)->setText(QStringLiteral("Evening rate"));
    Child<QSpinBox>(editor, QStringLiteral("StartHours"))->setValue(18);
    Button(*w, "ButtonSave")->click();
    QVERIFY(!w->EditInProgress());

    QProcess cli;
    cli.setProgram(QStringLiteral(TOLLBEAM_CLI_PATH));
    // The tool reads the same data directory and config file as the window's workspace, so it sees
    // the tariff the window just saved.
    cli.setArguments({QStringLiteral("--data-dir"), h.env.Paths.DataDir, QStringLiteral("--config"),
                      h.env.Paths.ConfigFile, QStringLiteral("tariff-at"),
                      QStringLiteral("2026-03-02 19:30:00")});
    cli.start();
    // Waits up to 30 seconds; a tool without the tariff-at command skips the test rather than
    // failing it.
    QVERIFY(cli.waitForFinished(30000));
    const QByteArray err = cli.readAllStandardError();
    if (err.contains("unknown command"))
        QSKIP("this tollbeam-cli has no tariff-at command yet");
    QCOMPARE(cli.exitCode(), 0);
    // The output, trimmed of surrounding whitespace, must be exactly 0 Evening rate.
    QCOMPARE(cli.readAllStandardOutput().trimmed(), QByteArray("0 Evening rate"));
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
