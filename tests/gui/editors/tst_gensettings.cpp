#include "base/core/settingsstore.h"
#include "base/core/workspace.h"
#include "gui/editors/callcharges.h"
#include "gui/editors/gensettings.h"
#include "gui/editors/moneyfield.h"
#include "gui/editors/tooltipswitch.h"
#include "gui/widgets/dropdownmenu.h"
#include "support/fakeclock.h"
#include "support/scriptedprompter.h"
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

struct Harness
{
    explicit Harness(const QString &root) : env(TestEnvironment(root)), work(env, clock)
    {
        work.Start();
    }

    std::unique_ptr<TGenSettings> Editor()
    {
        auto e = std::make_unique<TGenSettings>(work, [this] { ++applied; });
        e->show();
        return e;
    }

    Workspace::Environment env;
    FakeClock clock;
    Workspace work;
    int applied = 0;
};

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

private:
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
    QCOMPARE(e->Page(), 0);
    const QStringList captions = {"Show Mouse Tool Tips",     "Show URL Mouse Tool Tips in HotWeb",
                                  "Show time in caption",     "Run on Windows start up",
                                  "Auto Connect on start up", "Load in a minimised state",
                                  "Minimise to system tray",  "Play Tollbeam Sounds",
                                  "Confirm Tollbeam Exit"};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(e->AppCheckBox(i)->text(), captions[i]);
    // Start values of the settings.
    QVERIFY(e->AppCheckBox(0)->isChecked());  // ShowHint
    QVERIFY(!e->AppCheckBox(3)->isChecked()); // RunAtStartup
    QVERIFY(e->AppCheckBox(8)->isChecked());  // ConfirmExit
    e->ShowPage(2);
    QCOMPARE(e->Page(), 2);
    QCOMPARE(e->MinimiseOnConnectBox()->text(), QStringLiteral("Minimize Tollbeam on connection"));
    QCOMPARE(e->RunUrlBox()->text(), QStringLiteral("Go to URL"));
    QCOMPARE(e->RunAppBox()->text(), QStringLiteral("Run application"));
    e->ShowPage(1);
    QCOMPARE(e->FormatToggle()->text(), QStringLiteral("Use Windows format"));
    QCOMPARE(e->DateFormatButton()->ItemText(0), QStringLiteral("Day Month Year"));
    QCOMPARE(e->DateSeparatorButton()->ItemText(1), QStringLiteral("- (minus sign)"));
    QCOMPARE(e->DecimalSeparatorButton()->ItemText(5), QStringLiteral("_(Underline)"));
    QCOMPARE(e->DecimalSeparatorButton()->ListWidth(), 150);
    QCOMPARE(e->TariffPlacesLabel()->text(), QStringLiteral("4"));
    QCOMPARE(e->DisplayPlacesLabel()->text(), QStringLiteral("2"));
    QCOMPARE(e->CurrencyField()->maxLength(), 10);
}

void TestGenSettings::editEnablesByMode()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    QVERIFY(!e->AppCheckBox(0)->isEnabled());
    QVERIFY(!e->FormatToggle()->isEnabled());
    e->Edit();
    QVERIFY(e->IsEditing());
    QVERIFY(e->AppCheckBox(0)->isEnabled());
    QVERIFY(e->FormatToggle()->isEnabled());
    QVERIFY(e->PlacesButton(true, true)->isEnabled());
    QVERIFY(e->BrowseButton()->isEnabled());
    // Windows format: the format buttons and the currency box stay off and
    // show the system's values.
    QVERIFY(!e->CurrencyField()->isEnabled());
    QVERIFY(!e->DateFormatButton()->isEnabled());
    QCOMPARE(e->CurrencyField()->text(), h.work.Formats().System().CurrencySymbol);
    QCOMPARE(e->DateFormatButton()->text(), h.work.Formats().System().ShortDateFormat);
    e->FormatToggle()->click();
    QCOMPARE(e->FormatToggle()->text(), QStringLiteral("Use My Custom format"));
    QVERIFY(e->CurrencyField()->isEnabled());
    QVERIFY(e->DateFormatButton()->isEnabled());
    QVERIFY(e->DateSeparatorButton()->isEnabled());
    e->FormatToggle()->click();
    QVERIFY(!e->CurrencyField()->isEnabled());
}

void TestGenSettings::separatorChoiceGivesDdMmYy()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->Edit();
    e->FormatToggle()->click();
    e->DateFormatButton()->ChooseItem(0);    // Day Month Year
    e->DateSeparatorButton()->ChooseItem(1); // - (minus sign)
    QCOMPARE(e->DateFormatButton()->text(), QStringLiteral("dd-mm-yy"));
    QCOMPARE(e->DateSeparatorButton()->text(), QStringLiteral("-"));
    e->DecimalSeparatorButton()->ChooseItem(1);   // ,
    e->ThousandsSeparatorButton()->ChooseItem(0); // .
    e->Save();
    QVERIFY(!e->IsEditing());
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
    e->FormatToggle()->click();
    e->CurrencyField()->setText(QStringLiteral(" EUR "));
    e->Save();
    QCOMPARE(h.work.Formats().CurrencySymbol(), QStringLiteral("EUR "));
    QCOMPARE(h.work.Settings().CurrencyString, QStringLiteral(" EUR "));
}

void TestGenSettings::decimalPlacesBoundedAndUsedByTheTariffEditor()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->Edit();
    for (int i = 0; i < 5; ++i)
        e->PlacesButton(true, false)->click();
    QCOMPARE(e->TariffPlacesLabel()->text(), QStringLiteral("2"));
    for (int i = 0; i < 5; ++i)
        e->PlacesButton(false, true)->click();
    QCOMPARE(e->DisplayPlacesLabel()->text(), QStringLiteral("4"));
    e->PlacesButton(true, true)->click();
    QCOMPARE(e->TariffPlacesLabel()->text(), QStringLiteral("3"));
    e->Save();
    QCOMPARE(h.work.Settings().TariffDecimalPlaces, 3);
    QCOMPARE(h.work.Formats().DisplayDecimalPlaces(), 4);

    ScriptedPrompter prompter;
    TCallCharges tariffs(h.work, prompter);
    tariffs.show();
    QCOMPARE(tariffs.CostField()->decimals(), 3);
    QCOMPARE(tariffs.MinimumChargeField()->decimals(), 3);
}

void TestGenSettings::windowsModeSaveBecomesTheCustomFormats()
{
    Harness h(m_dir->path());
    h.work.Settings().UserDateFormat = QStringLiteral("yy.mm.dd");
    h.work.Settings().CurrencyString = QStringLiteral("XYZ");
    auto e = h.Editor();
    e->Edit();
    e->AppCheckBox(3)->setChecked(true); // run at start-up
    e->Save();
    QVERIFY(!h.work.Settings().UseUserCurrency);
    // The start-at-login entry follows the setting.
    QVERIFY(QFileInfo::exists(h.env.AutostartHome + QStringLiteral("/autostart/tollbeam.desktop")));

    e->Edit();
    e->FormatToggle()->click();
    const SystemFormats &system = h.work.Formats().System();
    QCOMPARE(e->DateFormatButton()->text(), system.ShortDateFormat);
    QCOMPARE(e->CurrencyField()->text(), system.CurrencySymbol);
    QCOMPARE(e->DecimalSeparatorButton()->text(), QString(system.DecimalSeparator));
}

void TestGenSettings::cancelShowsTheStoredSettings()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    const MainSettings before = h.work.Settings();
    e->Edit();
    e->AppCheckBox(0)->setChecked(false);
    e->FormatToggle()->click();
    e->PlacesButton(true, false)->click();
    e->Cancel();
    QVERIFY(!e->IsEditing());
    QVERIFY(e->AppCheckBox(0)->isChecked());
    QCOMPARE(e->FormatToggle()->text(), QStringLiteral("Use Windows format"));
    QCOMPARE(e->TariffPlacesLabel()->text(), QStringLiteral("4"));
    QVERIFY(!e->AppCheckBox(0)->isEnabled());
    QVERIFY(h.work.Settings() == before);
    QCOMPARE(h.applied, 0);
}

void TestGenSettings::onConnectionPage()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    QString offered;
    e->SetFileChooser([&offered](QWidget *, const QString &current) {
        offered = current;
        return QStringLiteral("/usr/bin/true");
    });
    e->ShowPage(2);
    e->Edit();
    const QString url = QStringLiteral("https://example.org/a/long/path/01234567");
    QCOMPARE(url.size(), 40);
    e->UrlField()->clear();
    QTest::keyClicks(e->UrlField(), url);
    e->RunUrlBox()->setChecked(true);
    e->RunAppBox()->setChecked(true);
    e->ProgramField()->setText(QStringLiteral("/bin/old"));
    e->BrowseButton()->click();
    QCOMPARE(offered, QStringLiteral("/bin/old"));
    QCOMPARE(e->ProgramField()->text(), QStringLiteral("/usr/bin/true"));
    QCOMPARE(e->ProgramField()->toolTip(), QStringLiteral("/usr/bin/true"));
    e->ParametersField()->setText(QStringLiteral("--flag"));
    e->Save();
    const MainSettings &s = h.work.Settings();
    QCOMPARE(s.OnConnectRunURLString, url);
    QVERIFY(s.OnConnectRunURL);
    QVERIFY(s.OnConnectRunApplication);
    QCOMPARE(s.OnConnectRunAppString, QStringLiteral("/usr/bin/true"));
    QCOMPARE(s.OnConnectRunAppParamsString, QStringLiteral("--flag"));

    // A cancelled file dialog changes nothing.
    e->Edit();
    e->SetFileChooser([](QWidget *, const QString &) { return QString(); });
    e->BrowseButton()->click();
    QCOMPARE(e->ProgramField()->text(), QStringLiteral("/usr/bin/true"));
    e->Cancel();
}

void TestGenSettings::toolTipSwitch()
{
    QLabel label(QStringLiteral("label"));
    label.setToolTip(QStringLiteral("a tip"));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    ToolTipSwitch tips;
    qApp->installEventFilter(&tips);
    const auto ask = [&label] {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&label, &help);
    };
    tips.SetEnabled(false);
    ask();
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
    tips.SetEnabled(true);
    ask();
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("a tip"));
    QToolTip::hideText();
    qApp->removeEventFilter(&tips);
}

QTEST_MAIN(TestGenSettings)
#include "tst_gensettings.moc"
