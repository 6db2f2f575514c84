/*
 * Tests the preference logic behind the formats page: the choice tables, building and editing date
 * formats, bounding decimal places, the values shown in user or system mode, and saving a draft.
 * PreferencesFromSettings builds a PreferencesDraft from MainSettings and SystemFormats, so the
 * shown values depend on UseUserCurrency. StorePreferences writes a draft back into settings.
 * ApplyPreferences applies a draft to a running Workspace and writes the settings file. System
 * gives fixed system formats, so the results do not depend on the machine the tests run on.
 */
#include "base/core/workspace.h"
#include "base/editors/preferences.h"
#include "support/fakeclock.h"
#include "support/testworkspace.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// Fixed system formats: slash-separated day-first dates, a comma for thousands and a full stop for
// decimals.
SystemFormats System()
{
    SystemFormats s;
    s.CurrencySymbol = QStringLiteral("£");
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.DateSeparator = u'/';
    s.ThousandsSeparator = u',';
    s.DecimalSeparator = u'.';
    return s;
}
// The five format values the "Dates and Times" page shows, as the settings
// hold them: date format, date separator, decimal and thousands separators,
// currency.
QStringList Formats(const MainSettings &s)
{
    // Turns the three separators into text, so the settings compare as plain strings against the
    // expected lists.
    return {s.UserDateFormat, SeparatorText(s.UserDateSeparator),
            SeparatorText(s.UserDecimalSeparator), SeparatorText(s.UserThousandsSeparator),
            s.CurrencyString};
}
} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choiceTables();
    void dateFormatFromChoice_data();
    void dateFormatFromChoice();
    void separatorChoiceReplacesThirdAndSixth();
    void decimalPlacesBounded();
    void shownFormatsFollowTheMode();
    void windowsModeSaveMakesSystemFormatsTheUsers();
    void applyTrimsCurrencyAndWritesSettings();
};

void TestPreferences::choiceTables()
{
    QStringList dates;
    for (const PreferenceChoice &c : DateSeparatorChoices())
        dates << c.Text + u'=' + c.Value;
    // Each choice prints as its text, an equals sign and its value, so both the order and the
    // values of the table are checked.
    QCOMPARE(dates, QStringList({"/ (slash)=/", "- (minus sign)=-", ". (full stop)=.",
                                 ": (colon)=:", "\\ (back slash)=\\", "| (Vertical line)=|"}));
    QStringList numbers;
    for (const PreferenceChoice &c : NumberSeparatorChoices())
        numbers << c.Text + u'=' + c.Value;
    QCOMPARE(numbers, QStringList({". (full stop)=.", ", (comma)=,", ": (colon)=:", "- (minus)=-",
                                   "| (Line)=|", "_(Underline)=_"}));
    // Only the first and last of the four date orders are checked by text.
    QCOMPARE(DateFormatChoices().size(), 4);
    QCOMPARE(DateFormatChoices()[0].Text, QStringLiteral("Day Month Year"));
    QCOMPARE(DateFormatChoices()[3].Text, QStringLiteral("Year Day Month"));
}

void TestPreferences::dateFormatFromChoice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("format");
    // Every choice uses a two-digit year, and the given separator goes between all three parts.
    QTest::newRow("day month year") << 0 << QChar(u'/') << "dd/mm/yy";
    QTest::newRow("month day year") << 1 << QChar(u'.') << "mm.dd.yy";
    QTest::newRow("year month day") << 2 << QChar(u'-') << "yy-mm-dd";
    QTest::newRow("year day month") << 3 << QChar(u'|') << "yy|dd|mm";
    // An index past the fourth choice gives an empty format.
    QTest::newRow("out of range") << 4 << QChar(u'/') << "";
}

void TestPreferences::dateFormatFromChoice()
{
    QFETCH(int, index);
    QFETCH(QChar, separator);
    QFETCH(QString, format);
    QCOMPARE(DateFormatForChoice(index, separator), format);
}

void TestPreferences::separatorChoiceReplacesThirdAndSixth()
{
    // "Day Month Year" with "/", then "-" chosen as the separator.
    const QString format = DateFormatForChoice(0, u'/');
    // Only the third and sixth characters are replaced, so dd/mm/yy becomes dd-mm-yy.
    QCOMPARE(ReplaceDateSeparator(format, u'-'), QStringLiteral("dd-mm-yy"));
    QCOMPARE(ReplaceDateSeparator(QStringLiteral("dd/mm/yyyy"), u'.'),
             QStringLiteral("dd.mm.yyyy"));
    // A format too short to have a sixth character has only its third replaced.
    QCOMPARE(ReplaceDateSeparator(QStringLiteral("dd/m"), u'.'), QStringLiteral("dd.m"));
}

void TestPreferences::decimalPlacesBounded()
{
    for (const SettingKey *key :
         {&SettingsKeys::Main::TariffDecimalPlaces, &SettingsKeys::Main::DisplayDecimalPlaces}) {
        // Both keys allow 2 to 4. Stepping down from 2 stays at 2, down from 3 gives 2, up from 3
        // gives 4, and up from 4 stays at 4.
        QCOMPARE(StepInRange(*key, 2, -1), 2);
        QCOMPARE(StepInRange(*key, 3, -1), 2);
        QCOMPARE(StepInRange(*key, 3, +1), 4);
        QCOMPARE(StepInRange(*key, 4, +1), 4);
    }
    MainSettings s;
    PreferencesDraft d;
    d.TariffDecimalPlaces = 7;
    d.DisplayDecimalPlaces = 0;
    // Storing clamps out-of-range values too: 7 becomes 4 and 0 becomes 2.
    StorePreferences(s, d);
    QCOMPARE(s.TariffDecimalPlaces, 4);
    QCOMPARE(s.DisplayDecimalPlaces, 2);
}

void TestPreferences::shownFormatsFollowTheMode()
{
    MainSettings s;
    s.UserDateFormat = QStringLiteral("yy-mm-dd");
    s.UserDateSeparator = u'-';
    s.UserDecimalSeparator = u',';
    s.UserThousandsSeparator = u'.';
    s.CurrencyString = QStringLiteral("EUR");
    // With the user's own formats on, the draft shows the values held in the settings.
    s.UseUserCurrency = true;
    const PreferencesDraft custom = PreferencesFromSettings(s, System());
    QCOMPARE(Formats(custom), QStringList({"yy-mm-dd", "-", ",", ".", "EUR"}));
    // With them off, the draft shows the system formats and ignores the settings' values.
    s.UseUserCurrency = false;
    const PreferencesDraft windows = PreferencesFromSettings(s, System());
    QCOMPARE(Formats(windows), QStringList({"dd/mm/yyyy", "/", ".", ",", "£"}));
}

void TestPreferences::windowsModeSaveMakesSystemFormatsTheUsers()
{
    MainSettings s;
    s.UserDateFormat = QStringLiteral("yy-mm-dd");
    s.CurrencyString = QStringLiteral("EUR");
    s.UseUserCurrency = false;
    PreferencesDraft d = PreferencesFromSettings(s, System());
    // Saving in system mode leaves the flag off but copies the system formats into the user
    // fields, the same values StartUserFormats gives.
    StorePreferences(s, d);
    QVERIFY(!s.UseUserCurrency);
    MainSettings system;
    System().StartUserFormats(system);
    QCOMPARE(Formats(s), Formats(system));
}

void TestPreferences::applyTrimsCurrencyAndWritesSettings()
{
    QTemporaryDir dir;
    FakeClock clock;
    // A workspace in a temporary directory, using the fixed system formats and a fake clock.
    Workspace work(TestEnvironment(dir.path(), System()), clock);
    work.Start();
    PreferencesDraft d = PreferencesFromSettings(work.Settings(), System());
    d.UseUserCurrency = true;
    d.UserDateFormat = QStringLiteral("dd-mm-yy");
    d.UserDateSeparator = u'-';
    d.UserDecimalSeparator = u',';
    d.UserThousandsSeparator = u'.';
    // Saved as typed. The currency symbol in force drops only the leading blank, which gives "EUR
    // ".
    d.CurrencyString = QStringLiteral(" EUR ");
    d.DisplayDecimalPlaces = 3;
    // This URL is 40 characters long, and it must read back at that length.
    d.OnConnectRunURLString = QStringLiteral("https://example.org/a/long/path/of/40/ch");
    d.ConfirmExit = false;
    // Listeners hear of the change once the new formats are in force.
    QString shownToListener;
    // Formats money inside the change signal, so the test sees which formats are in force when
    // listeners run.
    QObject::connect(&work, &Workspace::SettingsChanged,
                     [&] { shownToListener = work.Formats().FormatMoney(12345678); });
    QVERIFY(ApplyPreferences(work, d).Ok);
    // 12345678 shows as 1234.5678 rounded to the three display places, written with the new
    // separators and with the currency in front: EUR 1.234,568.
    QCOMPARE(shownToListener, QStringLiteral("EUR 1.234,568"));

    QCOMPARE(work.Formats().CurrencySymbol(), QStringLiteral("EUR "));
    QCOMPARE(work.Formats().ShortDateFormat(), QStringLiteral("dd-mm-yy"));
    QCOMPARE(work.Formats().DecimalSeparator(), QChar(u','));
    // The long time format is not part of the draft and keeps its value.
    QCOMPARE(work.Formats().LongTimeFormat(), QStringLiteral("HH:MM:SS"));
    // Day, month and two-digit year, joined by the chosen minus sign.
    QCOMPARE(work.Formats().ShortDateText(QDate(2026, 3, 2)), QStringLiteral("02-03-26"));
    QCOMPARE(work.Formats().FormatMoney(12345678), QStringLiteral("EUR 1.234,568"));

    // What was written reads back the same.
    MainSettings reread;
    // Reloads from the file the workspace wrote, not from memory.
    QVERIFY(LoadMainSettings(SettingsStore(work.Store().FilePath()), reread));
    // The file keeps the currency blanks as typed; only the symbol in force is trimmed.
    QCOMPARE(reread.CurrencyString, QStringLiteral(" EUR "));
    QCOMPARE(reread.UserDateFormat, QStringLiteral("dd-mm-yy"));
    QCOMPARE(reread.OnConnectRunURLString.size(), 40);
    QVERIFY(!reread.ConfirmExit);
    QVERIFY(reread.UseUserCurrency);
    QCOMPARE(reread.DisplayDecimalPlaces, 3);
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
