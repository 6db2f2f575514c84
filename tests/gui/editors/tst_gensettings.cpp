/*
 * Tests the general settings editor, which shows the workspace's MainSettings on its pages and
 * writes them back on Save. Each test makes a Harness over a fresh temporary folder, so no
 * settings file exists unless a test writes one before building the Harness. The harness counts
 * SettingsChanged, which tells a test whether Save applied anything. The editor starts read-only:
 * Edit enables the controls, and Save or Cancel returns to viewing. The format controls follow a
 * toggle between the system's formats and the user's own; in system mode they show the system's
 * values and stay disabled.
 */
#include "base/core/settingsstore.h"
#include "base/core/workspace.h"
#include "gui/editors/callcharges.h"
#include "gui/editors/gensettings.h"
#include "gui/editors/moneyfield.h"
#include "gui/editors/tooltipswitch.h"
#include "gui/widgets/dropdownmenu.h"
#include "support/fakeclock.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "support/testworkspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// env is built from root first; clock and work follow in declaration order, so work gets both
// already constructed.
struct Harness
{
    explicit Harness(const QString &root) : env(TestEnvironment(root)), work(env, clock)
    {
        work.Start();
        // applied counts each time the workspace applies changed settings.
        QObject::connect(&work, &Workspace::SettingsChanged, [this] { ++applied; });
    }

    // A new editor over the workspace, shown on screen.
    std::unique_ptr<TGenSettings> Editor()
    {
        auto e = std::make_unique<TGenSettings>(work);
        e->show();
        return e;
    }

    Workspace::Environment env;
    FakeClock clock;
    Workspace work;
    int applied = 0;
};

// The editor's widgets, found by object name. Page 0's boxes in the order
// of the page.
QCheckBox *AppCheckBox(const TGenSettings &e, int index)
{
    // index must be 0 to 8, in page order.
    static const char *const names[] = {
        "CheckShowHints",      "CheckShowUrlHints", "CheckTimeInCaption",
        "CheckRunOnStartup",   "CheckAutoConnect",  "CheckStartMinimised",
        "CheckMinimiseToTray", "CheckPlaySounds",   "CheckConfirmExit"};
    return Child<QCheckBox>(&e, QLatin1String(names[index]));
}
QPushButton *FormatToggle(const TGenSettings &e)
{
    return Child<QPushButton>(&e, QStringLiteral("ButtonDisplayFormat"));
}
DropDownMenu *DecimalSeparatorButton(const TGenSettings &e)
{
    return Child<DropDownMenu>(&e, QStringLiteral("ButtonDecimalSeparator"));
}
DropDownMenu *ThousandsSeparatorButton(const TGenSettings &e)
{
    return Child<DropDownMenu>(&e, QStringLiteral("ButtonThousandsSeparator"));
}
DropDownMenu *DateFormatButton(const TGenSettings &e)
{
    return Child<DropDownMenu>(&e, QStringLiteral("ButtonDateFormat"));
}
DropDownMenu *DateSeparatorButton(const TGenSettings &e)
{
    return Child<DropDownMenu>(&e, QStringLiteral("ButtonDateSeparator"));
}
QLineEdit *CurrencyField(const TGenSettings &e)
{
    return Child<QLineEdit>(&e, QStringLiteral("EditCurrency"));
}
QLabel *TariffPlacesLabel(const TGenSettings &e)
{
    return Child<QLabel>(&e, QStringLiteral("LabelTariffPlaces"));
}
QLabel *DisplayPlacesLabel(const TGenSettings &e)
{
    return Child<QLabel>(&e, QStringLiteral("LabelDisplayPlaces"));
}
QPushButton *PlacesButton(const TGenSettings &e, bool tariff, bool plus)
{
    // For example, tariff and plus give ButtonTariffPlacesPlus.
    const QString name = QStringLiteral("Button%1Places%2")
                             .arg(QLatin1String(tariff ? "Tariff" : "Display"),
                                  QLatin1String(plus ? "Plus" : "Minus"));
    return Child<QPushButton>(&e, name);
}
QCheckBox *MinimiseOnConnectBox(const TGenSettings &e)
{
    return Child<QCheckBox>(&e, QStringLiteral("CheckMinimiseOnConnect"));
}
QCheckBox *RunUrlBox(const TGenSettings &e)
{
    return Child<QCheckBox>(&e, QStringLiteral("CheckRunUrl"));
}
QLineEdit *UrlField(const TGenSettings &e)
{
    return Child<QLineEdit>(&e, QStringLiteral("EditURL"));
}
QCheckBox *RunAppBox(const TGenSettings &e)
{
    return Child<QCheckBox>(&e, QStringLiteral("CheckRunApp"));
}
QLineEdit *ProgramField(const TGenSettings &e)
{
    return Child<QLineEdit>(&e, QStringLiteral("EditProgram"));
}
QLineEdit *ParametersField(const TGenSettings &e)
{
    return Child<QLineEdit>(&e, QStringLiteral("EditParameters"));
}
QPushButton *BrowseButton(const TGenSettings &e)
{
    return Child<QPushButton>(&e, QStringLiteral("ButtonBrowse"));
}

// A value other than `start` that the preference's control can hold.
bool OtherValue(const SettingKey &, bool start)
{
    return !start;
}
int OtherValue(const SettingKey &key, int start)
{
    // Picks the end of the key's range that start is not on: with Minimum 2 and Maximum 4, a start
    // of 4 gives 2 and a start of 2 gives 4.
    return start == key.Minimum ? key.Maximum : key.Minimum;
}
QString OtherValue(const SettingKey &, const QString &start)
{
    // One of two fixed strings, so the result differs from start whatever start is.
    return start == u"Other" ? QStringLiteral("Else") : QStringLiteral("Other");
}
QChar OtherValue(const SettingKey &, QChar start)
{
    // One of two fixed characters, so the result differs from start.
    return start == u'#' ? u'~' : u'#';
}

} // namespace

class TestGenSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void pagesAndCaptions();
    void editEnablesByMode();
    void separatorChoiceGivesDdMmYy();
    void currencyWithBlanksIsAppliedTrimmed();
    void decimalPlacesBoundedAndUsedByTheTariffEditor();
    void windowsModeSaveBecomesTheCustomFormats();
    void cancelShowsTheStoredSettings();
    void onConnectionPage();
    void toolTipSwitch();
    void everyPreferenceRoundTrips_data();
    void everyPreferenceRoundTrips();
    void storedPlacesOutOfRangeShowTheStartValue();

private:
    // Recreated in init, so each test starts with an empty folder and no settings file.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestGenSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestGenSettings::pagesAndCaptions()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    // The editor opens on page 0.
    QCOMPARE(e->Page(), 0);
    const QStringList captions = {"Show Mouse Tool Tips",     "Show URL Mouse Tool Tips in HotWeb",
                                  "Show time in caption",     "Start when I log in",
                                  "Auto Connect on start up", "Load in a minimised state",
                                  "Minimise to system tray",  "Play Tollbeam Sounds",
                                  "Confirm Tollbeam Exit"};
    // The nine boxes of page 0, in page order.
    for (int i = 0; i < 9; ++i)
        QCOMPARE(AppCheckBox(*e, i)->text(), captions[i]);
    // Start values of the settings.
    QVERIFY(AppCheckBox(*e, 0)->isChecked());  // ShowHint
    QVERIFY(!AppCheckBox(*e, 3)->isChecked()); // RunAtStartup
    QVERIFY(AppCheckBox(*e, 8)->isChecked());  // ConfirmExit
    e->ShowPage(2);
    QCOMPARE(e->Page(), 2);
    QCOMPARE(MinimiseOnConnectBox(*e)->text(), QStringLiteral("Minimize Tollbeam on connection"));
    QCOMPARE(RunUrlBox(*e)->text(), QStringLiteral("Go to URL"));
    QCOMPARE(RunAppBox(*e)->text(), QStringLiteral("Run application"));
    e->ShowPage(1);
    QCOMPARE(FormatToggle(*e)->text(), QStringLiteral("Use system format"));
    QCOMPARE(DateFormatButton(*e)->ItemText(0), QStringLiteral("Day Month Year"));
    QCOMPARE(DateSeparatorButton(*e)->ItemText(1), QStringLiteral("- (minus sign)"));
    QCOMPARE(DecimalSeparatorButton(*e)->ItemText(5), QStringLiteral("_(Underline)"));
    // The separator list is 150 pixels wide.
    QCOMPARE(DecimalSeparatorButton(*e)->ListWidth(), 150);
    // Start values: 4 tariff places and 2 display places.
    QCOMPARE(TariffPlacesLabel(*e)->text(), QStringLiteral("4"));
    QCOMPARE(DisplayPlacesLabel(*e)->text(), QStringLiteral("2"));
    // Currency symbols take at most 10 characters.
    QCOMPARE(CurrencyField(*e)->maxLength(), 10);
}

void TestGenSettings::editEnablesByMode()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    // Before Edit the controls are disabled.
    QVERIFY(!AppCheckBox(*e, 0)->isEnabled());
    QVERIFY(!FormatToggle(*e)->isEnabled());
    e->Edit();
    QVERIFY(e->IsEditing());
    QVERIFY(AppCheckBox(*e, 0)->isEnabled());
    QVERIFY(FormatToggle(*e)->isEnabled());
    QVERIFY(PlacesButton(*e, true, true)->isEnabled());
    QVERIFY(BrowseButton(*e)->isEnabled());
    // Windows format: the format buttons and the currency box stay off and
    // show the system's values.
    QVERIFY(!CurrencyField(*e)->isEnabled());
    QVERIFY(!DateFormatButton(*e)->isEnabled());
    QCOMPARE(CurrencyField(*e)->text(), h.work.Formats().System().CurrencySymbol);
    QCOMPARE(DateFormatButton(*e)->text(), h.work.Formats().System().ShortDateFormat);
    // Switching to custom formats enables the format controls; switching back disables them again.
    FormatToggle(*e)->click();
    // The toggle's caption changes with the mode.
    QCOMPARE(FormatToggle(*e)->text(), QStringLiteral("Use My Custom format"));
    QVERIFY(CurrencyField(*e)->isEnabled());
    QVERIFY(DateFormatButton(*e)->isEnabled());
    QVERIFY(DateSeparatorButton(*e)->isEnabled());
    FormatToggle(*e)->click();
    QVERIFY(!CurrencyField(*e)->isEnabled());
}

void TestGenSettings::separatorChoiceGivesDdMmYy()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->Edit();
    FormatToggle(*e)->click();
    DateFormatButton(*e)->ChooseItem(0);    // Day Month Year
    DateSeparatorButton(*e)->ChooseItem(1); // - (minus sign)
    // The format text is built from the chosen order and the chosen separator.
    QCOMPARE(DateFormatButton(*e)->text(), QStringLiteral("dd-mm-yy"));
    QCOMPARE(DateSeparatorButton(*e)->text(), QStringLiteral("-"));
    DecimalSeparatorButton(*e)->ChooseItem(1);   // ,
    ThousandsSeparatorButton(*e)->ChooseItem(0); // .
    e->Save();
    QVERIFY(!e->IsEditing());
    // One Save applies the settings once.
    QCOMPARE(h.applied, 1);
    QCOMPARE(h.work.Settings().UserDateFormat, QStringLiteral("dd-mm-yy"));
    QCOMPARE(h.work.Settings().UserDateSeparator, QChar(u'-'));
    QCOMPARE(h.work.Formats().ShortDateText(QDate(2026, 3, 2)), QStringLiteral("02-03-26"));
    QCOMPARE(h.work.Formats().DecimalSeparator(), QChar(u','));
    QCOMPARE(h.work.Formats().ThousandsSeparator(), QChar(u'.'));
    // Written to the settings file.
    SettingsStore store(h.env.Paths.ConfigFile);
    QCOMPARE(store.Text(SettingsKeys::Main::UserDateFormat), QStringLiteral("dd-mm-yy"));
    QVERIFY(store.Bool(SettingsKeys::Main::UseUserCurrency));
}

void TestGenSettings::currencyWithBlanksIsAppliedTrimmed()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->Edit();
    FormatToggle(*e)->click();
    CurrencyField(*e)->setText(QStringLiteral(" EUR "));
    e->Save();
    // The applied symbol loses its leading blank and keeps the trailing one; the setting keeps
    // both.
    QCOMPARE(h.work.Formats().CurrencySymbol(), QStringLiteral("EUR "));
    QCOMPARE(h.work.Settings().CurrencyString, QStringLiteral(" EUR "));
}

void TestGenSettings::decimalPlacesBoundedAndUsedByTheTariffEditor()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->Edit();
    // Five clicks down from 4 stop at 2.
    for (int i = 0; i < 5; ++i)
        PlacesButton(*e, true, false)->click();
    QCOMPARE(TariffPlacesLabel(*e)->text(), QStringLiteral("2"));
    // Five clicks up from 2 stop at 4.
    for (int i = 0; i < 5; ++i)
        PlacesButton(*e, false, true)->click();
    QCOMPARE(DisplayPlacesLabel(*e)->text(), QStringLiteral("4"));
    PlacesButton(*e, true, true)->click();
    QCOMPARE(TariffPlacesLabel(*e)->text(), QStringLiteral("3"));
    e->Save();
    // Tariff places go to the settings, display places to the formats.
    QCOMPARE(h.work.Settings().TariffDecimalPlaces, 3);
    QCOMPARE(h.work.Formats().DisplayDecimalPlaces(), 4);

    ScriptedPrompter prompter;
    // A new tariff editor uses the saved tariff places for its money fields.
    TCallCharges tariffs(h.work, prompter);
    tariffs.show();
    QCOMPARE(Child<MoneyField>(&tariffs, QStringLiteral("EditUnitCost"))->decimals(), 3);
    QCOMPARE(Child<MoneyField>(&tariffs, QStringLiteral("EditMinimumCharge"))->decimals(), 3);
}

void TestGenSettings::windowsModeSaveBecomesTheCustomFormats()
{
    Harness h(m_dir->path());
    // Custom values set while the custom flag is off, so the editor stays in system mode.
    h.work.Settings().UserDateFormat = QStringLiteral("yy.mm.dd");
    h.work.Settings().CurrencyString = QStringLiteral("XYZ");
    auto e = h.Editor();
    e->Edit();
    AppCheckBox(*e, 3)->setChecked(true); // run at start-up
    e->Save();
    // Saved in system mode, the custom flag stays off.
    QVERIFY(!h.work.Settings().UseUserCurrency);
    // The start-at-login entry follows the setting.
    QVERIFY(QFileInfo::exists(h.env.AutostartHome + QStringLiteral("/autostart/tollbeam.desktop")));

    e->Edit();
    // The custom controls now hold the system's values, replacing the ones set above.
    FormatToggle(*e)->click();
    const SystemFormats &system = h.work.Formats().System();
    QCOMPARE(DateFormatButton(*e)->text(), system.ShortDateFormat);
    QCOMPARE(CurrencyField(*e)->text(), system.CurrencySymbol);
    QCOMPARE(DecimalSeparatorButton(*e)->text(), QString(system.DecimalSeparator));
}

void TestGenSettings::cancelShowsTheStoredSettings()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    // A copy of the settings to compare with after Cancel.
    const MainSettings before = h.work.Settings();
    e->Edit();
    AppCheckBox(*e, 0)->setChecked(false);
    FormatToggle(*e)->click();
    PlacesButton(*e, true, false)->click();
    // Cancel undoes the box, the toggle and the places change, and applies nothing.
    e->Cancel();
    QVERIFY(!e->IsEditing());
    QVERIFY(AppCheckBox(*e, 0)->isChecked());
    QCOMPARE(FormatToggle(*e)->text(), QStringLiteral("Use system format"));
    QCOMPARE(TariffPlacesLabel(*e)->text(), QStringLiteral("4"));
    QVERIFY(!AppCheckBox(*e, 0)->isEnabled());
    QVERIFY(h.work.Settings() == before);
    QCOMPARE(h.applied, 0);
}

void TestGenSettings::onConnectionPage()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    QString offered;
    // Records the path the editor offers and answers with a fixed program.
    e->SetFileChooser([&offered](QWidget *, const QString &current) {
        offered = current;
        return QStringLiteral("/usr/bin/true");
    });
    e->ShowPage(2);
    e->Edit();
    const QString url = QStringLiteral("https://example.org/a/long/path/01234567");
    // The full 40 characters, typed key by key, must reach the setting.
    QCOMPARE(url.size(), 40);
    UrlField(*e)->clear();
    QTest::keyClicks(UrlField(*e), url);
    RunUrlBox(*e)->setChecked(true);
    RunAppBox(*e)->setChecked(true);
    ProgramField(*e)->setText(QStringLiteral("/bin/old"));
    BrowseButton(*e)->click();
    // The browse dialog is offered the current program text.
    QCOMPARE(offered, QStringLiteral("/bin/old"));
    QCOMPARE(ProgramField(*e)->text(), QStringLiteral("/usr/bin/true"));
    QCOMPARE(ProgramField(*e)->toolTip(), QStringLiteral("/usr/bin/true"));
    ParametersField(*e)->setText(QStringLiteral("--flag"));
    e->Save();
    const MainSettings &s = h.work.Settings();
    QCOMPARE(s.OnConnectRunURLString, url);
    QVERIFY(s.OnConnectRunURL);
    QVERIFY(s.OnConnectRunApplication);
    QCOMPARE(s.OnConnectRunAppString, QStringLiteral("/usr/bin/true"));
    QCOMPARE(s.OnConnectRunAppParamsString, QStringLiteral("--flag"));

    // A cancelled file dialog changes nothing.
    e->Edit();
    // Returns empty, as a cancelled dialog does.
    e->SetFileChooser([](QWidget *, const QString &) { return QString(); });
    BrowseButton(*e)->click();
    QCOMPARE(ProgramField(*e)->text(), QStringLiteral("/usr/bin/true"));
    e->Cancel();
}

void TestGenSettings::toolTipSwitch()
{
    QLabel label(QStringLiteral("label"));
    label.setToolTip(QStringLiteral("a tip"));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    ToolTipSwitch tips;
    // Installed on the application, so it sees the tool-tip events of every widget.
    qApp->installEventFilter(&tips);
    // Sends the tool-tip help event that Qt sends when the pointer rests on the label.
    const auto ask = [&label] {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&label, &help);
    };
    tips.SetEnabled(false);
    ask();
    // Gives a tip time to appear before checking that none did.
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
    tips.SetEnabled(true);
    ask();
    // Retries until the tip appears or the timeout passes.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("a tip"));
    QToolTip::hideText();
    // Removed before tips goes out of scope.
    qApp->removeEventFilter(&tips);
}

void TestGenSettings::everyPreferenceRoundTrips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("other"); // the start value, or another one
    // Two rows for each edited preference, named after its key.
    ForEachEditedPreference([](const auto &p) {
        QTest::newRow(qPrintable(p.Key.Name + QStringLiteral(" start"))) << p.Key.Name << false;
        QTest::newRow(qPrintable(p.Key.Name + QStringLiteral(" other"))) << p.Key.Name << true;
    });
}

// Key -> control -> key: a stored value is shown by the preference's control
// and a Save without changes stores it again.
void TestGenSettings::everyPreferenceRoundTrips()
{
    QFETCH(QString, name);
    QFETCH(bool, other);
    // The same config file the Harness below reads.
    const QString configFile = TestEnvironment(m_dir->path()).Paths.ConfigFile;
    // Set only when name matches a preference, so a row that matches none fails.
    bool declared = false;
    ForEachEditedPreference([&](const auto &p) {
        if (p.Key.Name != name)
            return;
        declared = true;
        // Left by an earlier run; the user's own formats, so that the editor
        // shows the stored ones.
        MainSettings stored;
        stored.UseUserCurrency = true;
        if (other)
            stored.*p.Member = OtherValue(p.Key, stored.*p.Member);
        {
            // The store goes out of scope at the end of this block, after Sync and before the
            // Harness reads the file.
            SettingsStore store(configFile);
            SaveMainSettings(store, stored);
            QVERIFY(store.Sync().Ok);
        }

        Harness h(m_dir->path());
        // The value as loaded, whether the start value or the other one.
        const auto loaded = h.work.Settings().*p.Member;
        if (other)
            QCOMPARE(loaded, stored.*p.Member);
        auto e = h.Editor();
        // Each preference has a control, and that control has an object name.
        const QWidget *control = e->ControlFor(p.Key);
        QVERIFY(control);
        QVERIFY(!control->objectName().isEmpty());
        e->Edit();
        // Save without changing anything.
        e->Save();
        QCOMPARE(h.applied, 1);
        QCOMPARE(h.work.Settings().*p.Member, loaded);
        MainSettings reread;
        QVERIFY(LoadMainSettings(SettingsStore(configFile), reread));
        // Read back from the file, the value is unchanged too.
        QCOMPARE(reread.*p.Member, loaded);
    });
    QVERIFY(declared);
}

void TestGenSettings::storedPlacesOutOfRangeShowTheStartValue()
{
    const QString configFile = TestEnvironment(m_dir->path()).Paths.ConfigFile;
    // Writes both place counts straight into the Main section.
    QVERIFY(WriteWholeFile(configFile, "[Main]\nTariffDecimalPlaces=9\nDisplayDecimalPlaces=1\n"));
    Harness h(m_dir->path());
    auto e = h.Editor();
    // Both labels show the keys' default values instead of the stored ones.
    QCOMPARE(TariffPlacesLabel(*e)->text(),
             SettingsKeys::Main::TariffDecimalPlaces.Default.toString());
    QCOMPARE(DisplayPlacesLabel(*e)->text(),
             SettingsKeys::Main::DisplayDecimalPlaces.Default.toString());
}

QTEST_MAIN(TestGenSettings)
#include "tst_gensettings.moc"
