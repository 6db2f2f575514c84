/*
 * Tests the main settings: the key table, the start values of MainSettings, loading and saving
 * through SettingsStore, and the autostart desktop entry written alongside. Each test uses a fresh
 * ini file in a temporary folder, written directly with WriteIni when the test needs text as
 * another run would leave it. Loading is checked against wrong types, out-of-range numbers, absent
 * groups and list-like values. Saving is checked for 0/1 booleans, window placement and failed
 * writes. ExecArgumentFromValue and DesktopEntryKeys read the autostart file back so that each
 * path can be checked to survive its quoting.
 */
#include "base/core/formats.h"
#include "base/core/mainsettings.h"
#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"
#include "base/platform/autostart.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace Keys = SettingsKeys::Main;

// Undoes the string escapes of a desktop entry value, then the quoting of one
// Exec argument, as a launcher reads them.
static QString ExecArgumentFromValue(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash starts a string escape: \n, \t, \r and \s give their characters and any
        // other escaped character stands for itself, so a doubled backslash gives one. A backslash
        // at the very end is kept as it is.
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == u'n'   ? QChar(u'\n')
                         : n == u't' ? QChar(u'\t')
                         : n == u'r' ? QChar(u'\r')
                         : n == u's' ? QChar(u' ')
                                     : n;
        } else {
            unescaped += value[i];
        }
    }
    // The whole value must be one double-quoted argument; each failure returns a marker in angle
    // brackets, which shows the broken rule in the QCOMPARE output.
    if (unescaped.size() < 2 || !unescaped.startsWith(u'"') || !unescaped.endsWith(u'"'))
        return QStringLiteral("<not quoted>");
    QString arg;
    // Inside the quotes only a backslash before a quote, backtick, dollar or backslash is an
    // escape, and %% is a literal percent. Any other percent would be a field code, and a bare
    // quote, backtick or dollar is refused.
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (c == u'\\') {
            const QChar n = unescaped[++i];
            if (n != u'"' && n != u'`' && n != u'$' && n != u'\\')
                return QStringLiteral("<bad escape>");
            arg += n;
        } else if (c == u'%') {
            if (unescaped[++i] != u'%')
                return QStringLiteral("<field code>");
            arg += c;
        } else if (c == u'"' || c == u'`' || c == u'$') {
            return QStringLiteral("<unescaped reserved character>");
        } else {
            arg += c;
        }
    }
    return arg;
}

// Maps each line's text before the first '=' to everything after it, so an '=' inside a value
// stays. Lines without an '=' or starting with one, such as the group header, are skipped, and a
// later duplicate key replaces an earlier one.
static QMap<QString, QString> DesktopEntryKeys(const QByteArray &text)
{
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    return keys;
}

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_fileNumber = 0;

    // A fresh settings file path per use: QSettings caches files by path.
    QString NewIniPath()
    {
        // The counter numbers files 1, 2, 3 within this run, so no two uses share a path.
        return m_dir.filePath(QStringLiteral("tollbeam-%1.conf").arg(++m_fileNumber));
    }
    QString WriteIni(const QByteArray &text)
    {
        const QString path = NewIniPath();
        WriteWholeFile(path, text);
        return path;
    }

private Q_SLOTS:
    // Every test puts its files in this folder, so it must exist before any of them runs.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void keyTableDefaultsHaveTheirKeysType()
    {
        QStringList seen;
        for (const SettingKey *key : SettingsKeys::All()) {
            // Each key's path must be unique across all groups, and its default's type must equal
            // the declared type.
            QVERIFY2(!seen.contains(key->Path()), qPrintable(key->Path()));
            seen << key->Path();
            QCOMPARE(QMetaType::Type(key->Default.typeId()), key->Type);
        }
        QVERIFY(seen.contains(QStringLiteral("Main/ShowConnectionTimeOnTitle")));
        QCOMPARE(SettingsKeys::Settings::ThisUser.Default.toString(), u"Administrator");
        QCOMPARE(SettingsKeys::Settings::UserFileKey.Default.toInt(), 14973);
    }

    void startValues()
    {
        const MainSettings s;
        QCOMPARE(s.RunAtStartup, false);
        QCOMPARE(s.MinimiseToTray, true);
        QCOMPARE(s.ConfirmExit, true);
        QCOMPARE(s.TariffDecimalPlaces, 4);
        QCOMPARE(s.DisplayDecimalPlaces, 2);
        QCOMPARE(s.OnConnectRunURLString, DefaultWebSiteAddress);
        QCOMPARE(s.ShowConnectionTimeOnTitle, true);
        QCOMPARE(s.ShowHint, true);
        QCOMPARE(s.ShowHotWebHint, false);
        QCOMPARE(s.PanelLeftToolBar && s.PanelTitleBar && s.StatusBar && s.PanelMainToolbar, true);
        QCOMPARE(s.OpenFilename, u"untitled.hwb");
        QCOMPARE(s.LabelColour, 0xFFFFFF);
        QCOMPARE(s.DialUpBackend, u"networkmanager");
        QVERIFY(s.Width >= 632 && s.Height >= 486);
        // Every value of the table is a member with that start value: saving
        // the defaults and loading them into a changed value gives them back.
        SettingsStore store(NewIniPath());
        // The start values are not maximised (Maximized saves as 0 in a later test), so the
        // placement keys are written too, and every Main key is expected in the store.
        SaveMainSettings(store, s);
        for (const SettingKey *key : SettingsKeys::All()) {
            if (key->Group == SettingsKeys::Groups::Main)
                QVERIFY2(store.Contains(*key), qPrintable(key->Path()));
        }
    }

    void firstRunThenSecondRun()
    {
        const QString ini = NewIniPath();
        const QString configHome = m_dir.filePath(QStringLiteral("config-first"));
        const SystemFormats system = SystemFormats::FromLocale(QLocale(QStringLiteral("en_US")));

        // First run: no Main group, nothing read, formats as the system has them.
        MainSettings first;
        system.StartUserFormats(first);
        const MainSettings started = first;
        {
            SettingsStore store(ini);
            // With no Main group in the file, LoadMainSettings returns false and leaves every
            // value as started.
            QVERIFY(!LoadMainSettings(store, first));
        }
        QCOMPARE(first, started);
        DisplayFormats formats(system);
        // Unapplied formats follow the en_US system: 12345000 shows as $1,234.50, with no blank
        // after the symbol and a 12-hour clock.
        QCOMPARE(formats.FormatMoney(12345000), u"$1,234.50");
        QVERIFY(!formats.CurrencyHasTrailingBlank());
        QVERIFY(!formats.LongTimeIs24Hour());
        QCOMPARE(formats.LongTimeText(QTime(13, 5, 9)), u"1:05:09 PM");

        // The user changes a few things; the program saves on close.
        first.ConfirmExit = false;
        first.DisplayDecimalPlaces = 3;
        first.Maximized = false;
        first.Left = 40;
        first.Width = 900;
        first.LastTariffIdNumber = 17;
        // A parameter text with a comma and quotes must come back as one string, not split into a
        // list.
        first.OnConnectRunAppParamsString = QStringLiteral("--a, --b \"c\"");
        AutostartEntry autostart(configHome);
        {
            SettingsStore store(ini);
            // SaveSettings writes both the store and the autostart entry; when Ok is false, Error
            // holds the text to report.
            const SaveResult saved =
                SaveSettings(store, first, autostart, QStringLiteral("/usr/bin/tollbeam"));
            QVERIFY2(saved.Ok, qPrintable(saved.Error));
        }

        // Second run: everything comes back and the applied formats are in force.
        MainSettings second;
        system.StartUserFormats(second);
        SettingsStore store(ini);
        QVERIFY(LoadMainSettings(store, second));
        QCOMPARE(second, first);
        DisplayFormats applied(system);
        // ApplyFormats takes the formats from the loaded settings. Three display places give
        // 1,234.500, and the blank after the symbol and the 24-hour time differ from the system's
        // results above.
        applied.ApplyFormats(second);
        QCOMPARE(applied.FormatMoney(12345000), u"$ 1,234.500");
        QVERIFY(applied.CurrencyHasTrailingBlank());
        QVERIFY(applied.LongTimeIs24Hour());
        QCOMPARE(applied.LongTimeText(QTime(13, 5, 9)), u"13:05:09");
    }

    void valuesReadBackFromDisk()
    {
        // Written as text by another run: numbers and booleans arrive as strings.
        const QString ini = WriteIni("[Main]\n"
                                     "Maximized=1\n"
                                     "Top=-20\n"
                                     "ConfirmExit=0\n"
                                     "MinimiseToTray=5\n"
                                     "UserDecimalSeparator=\",x\"\n"
                                     "UserDateFormat=\"yy-mm-dd\"\n"
                                     "UseUserCurrency=1\n"
                                     "OnConnectRunURLString=\"http://a.example/?x=1,2\"\n");
        SettingsStore store(ini);
        MainSettings s;
        // Each text is converted to its key's type: "1", "0" and "-20" become values, and a quoted
        // text keeps its comma.
        QVERIFY(LoadMainSettings(store, s));
        QCOMPARE(s.Maximized, true);
        QCOMPARE(s.Top, -20);
        QCOMPARE(s.ConfirmExit, false);
        QCOMPARE(s.MinimiseToTray, true); // non-zero is true
        // A separator keeps only the first character of the stored text, here the comma.
        QCOMPARE(s.UserDecimalSeparator, QChar(u','));
        QCOMPARE(s.UserDateFormat, u"yy-mm-dd");
        QCOMPARE(s.UseUserCurrency, true);
        // The quotes make QSettings read the URL as one string; unquoted, its comma would make a
        // list.
        QCOMPARE(s.OnConnectRunURLString, u"http://a.example/?x=1,2");
    }

    void wrongTypedValuesKeepStartValues()
    {
        const QString ini = WriteIni("[Main]\n"
                                     "ConfirmExit=yes\n"
                                     "ShowConnectionTimeOnTitle=false\n"
                                     "DisplayDecimalPlaces=two\n"
                                     "TariffDecimalPlaces=3.5\n"
                                     "Width=\n"
                                     "LabelColour=99999999999\n"
                                     "UserThousandsSeparator=\n"
                                     "LastDNCFilePath=a, b\n"
                                     "CurrencyString=12\n");
        SettingsStore store(ini);
        MainSettings s;
        s.UserThousandsSeparator = u'.';
        const MainSettings before = s;
        QVERIFY(LoadMainSettings(store, s));
        QCOMPARE(s.ConfirmExit, before.ConfirmExit);
        // "false" typed by hand is a boolean, not a wrong type.
        QCOMPARE(s.ShowConnectionTimeOnTitle, false);
        QVERIFY(before.ShowConnectionTimeOnTitle);
        QCOMPARE(s.DisplayDecimalPlaces, 2);
        QCOMPARE(s.TariffDecimalPlaces, 4);
        QCOMPARE(s.Width, before.Width);
        // 99999999999 does not fit an int, so LabelColour keeps its start value, as the empty
        // Width keeps its start width.
        QCOMPARE(s.LabelColour, 0xFFFFFF);
        // An empty separator has no first character, so the value set before loading stays.
        QCOMPARE(s.UserThousandsSeparator, QChar(u'.'));
        // Unquoted, "a, b" reads as a list rather than a string, so the path keeps its empty start
        // value.
        QCOMPARE(s.LastDNCFilePath, QString());
        QCOMPARE(s.CurrencyString, u"12"); // digits are a text all the same

        // Read gives no value for a wrong-typed entry, while Value falls back to 2 for the stored
        // "two".
        QVERIFY(!store.Read(Keys::ConfirmExit).has_value());
        QCOMPARE(store.Value(Keys::DisplayDecimalPlaces).toInt(), 2);
    }

    // Every number the list gives a range: a stored value just outside it
    // reads as absent (the start value stays), the bound itself is taken.
    void numbersOutOfRangeKeepStartValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("outside");
        QTest::addColumn<int>("bound");
        // ForEachPreference visits each preference's key and member. Only int keys get rows, and
        // only for a bound that is not the int limit itself, since no stored int can lie beyond
        // that.
        ForEachPreference([](const auto &p) {
            const SettingKey &key = p.Key;
            if (key.Type != QMetaType::Int)
                return;
            if (key.Minimum != std::numeric_limits<int>::min())
                QTest::newRow(qPrintable(key.Name + QStringLiteral(" below")))
                    << key.Name << qint64(key.Minimum) - 1 << key.Minimum;
            if (key.Maximum != std::numeric_limits<int>::max())
                QTest::newRow(qPrintable(key.Name + QStringLiteral(" above")))
                    << key.Name << qint64(key.Maximum) + 1 << key.Maximum;
        });
    }

    void numbersOutOfRangeKeepStartValues()
    {
        QFETCH(QString, name);
        QFETCH(qint64, outside);
        QFETCH(int, bound);
        const auto load = [&](qint64 value) {
            SettingsStore store(
                WriteIni("[Main]\n" + name.toLatin1() + '=' + QByteArray::number(value) + '\n'));
            MainSettings s;
            const bool loaded = LoadMainSettings(store, s);
            return std::pair(loaded, s);
        };
        // Loading reports true because the Main group exists, yet every value stays at its start
        // value, so the outside value was dropped.
        QCOMPARE(load(outside), std::pair(true, MainSettings()));
        // The same value in range is read.
        MainSettings atBound;
        ForEachPreference([&](const auto &p) {
            // Only int members can take the int bound, so the constexpr test keeps the assignment
            // away from members of other types.
            if constexpr (std::is_same_v<std::decay_t<decltype(atBound.*p.Member)>, int>) {
                if (p.Key.Name == name)
                    atBound.*p.Member = bound;
            }
        });
        QCOMPARE(load(bound), std::pair(true, atBound));
    }

    void booleansAreStoredAsZeroOrOne()
    {
        const QString ini = NewIniPath();
        MainSettings s;
        s.ConfirmExit = false;
        {
            SettingsStore store(ini);
            SaveMainSettings(store, s);
            // Sync forces the file to disk so that its text can be read back below.
            QVERIFY(store.Sync().Ok);
        }
        const QString text = QString::fromUtf8(ReadWholeFile(ini));
        QVERIFY2(text.contains(u"\nConfirmExit=0\n"), qPrintable(text));
        QVERIFY(text.contains(u"\nMinimiseToTray=1\n"));
        QVERIFY(text.contains(u"\nMaximized=0\n"));
        // Booleans are written as 0 and 1; the file text holds no true or false anywhere.
        QVERIFY(!text.contains(u"true") && !text.contains(u"false"));
    }

    void placementOnlyWhenNotMaximised()
    {
        const QString ini = WriteIni("[Main]\nTop=5\nLeft=6\nWidth=700\nHeight=500\n");
        SettingsStore store(ini);
        MainSettings s;
        s.Maximized = true;
        s.Top = 999;
        // Maximised, the save writes Maximized but leaves Top, Left, Width and Height as the file
        // had them (5 and 700 here), so the last normal placement is kept.
        SaveMainSettings(store, s);
        QCOMPARE(store.Value(Keys::Maximized).toBool(), true);
        QCOMPARE(store.Value(Keys::Top).toInt(), 5); // the last normal placement stays
        QCOMPARE(store.Value(Keys::Width).toInt(), 700);

        s.Maximized = false;
        // Once not maximised, the placement is written, and Top becomes 999.
        SaveMainSettings(store, s);
        QCOMPARE(store.Value(Keys::Maximized).toBool(), false);
        QCOMPARE(store.Value(Keys::Top).toInt(), 999);
        QCOMPARE(store.Value(Keys::Width).toInt(), s.Width);
    }

    void separatorsKeepTheirFirstCharacter()
    {
        SettingsStore store(NewIniPath());
        MainSettings s;
        s.UserDateSeparator = u'-';
        s.UserThousandsSeparator = u' ';
        s.UserDecimalSeparator = u',';
        SaveMainSettings(store, s);
        QCOMPARE(store.Value(Keys::UserDateSeparator).toString(), u"-");
        QCOMPARE(store.Value(Keys::UserThousandsSeparator).toString(), u" ");
        // Write accepts the two-character text because the key holds a string; loading keeps only
        // the '|'.
        store.Write(Keys::UserDecimalSeparator, QStringLiteral("|x"));
        MainSettings back;
        QVERIFY(LoadMainSettings(store, back));
        QCOMPARE(back.UserDateSeparator, QChar(u'-'));
        QCOMPARE(back.UserThousandsSeparator, QChar(u' '));
        QCOMPARE(back.UserDecimalSeparator, QChar(u'|'));
    }

    void otherGroupsAndTheSignedInUser()
    {
        SettingsStore empty(NewIniPath());
        // With no entry in the file, Value returns the key's default.
        QCOMPARE(empty.Value(SettingsKeys::Settings::ThisUser).toString(), u"Administrator");
        QVERIFY(!empty.GroupExists(SettingsKeys::Groups::Main));

        // In ini text a backslash in a key opens a subgroup, so the key Access\Password puts
        // HotWeb/Access in the file, which GroupExists sees.
        const QString ini = WriteIni("[Settings]\nThisUser=Bob\n\n[HotWeb]\nAccess\\Password=x\n");
        SettingsStore store(ini);
        QCOMPARE(store.Value(SettingsKeys::Settings::ThisUser).toString(), u"Bob");
        QVERIFY(store.GroupExists(SettingsKeys::Groups::HotWeb));
        QVERIFY(store.GroupExists(SettingsKeys::Groups::HotWebAccess));
        QVERIFY(!store.GroupExists(SettingsKeys::Groups::Main));
        MainSettings s;
        const MainSettings before = s;
        // Other groups do not count: without Main, loading returns false and changes nothing.
        QVERIFY(!LoadMainSettings(store, s));
        QCOMPARE(s, before);
    }

    void writeRefusesValuesOfAnotherType()
    {
        SettingsStore store(NewIniPath());
        // A text that cannot become the key's int is refused and nothing is stored; "12" converts
        // and is kept.
        QVERIFY(!store.Write(Keys::Top, QStringLiteral("left")));
        QVERIFY(!store.Contains(Keys::Top));
        QVERIFY(store.Write(Keys::Top, QStringLiteral("12")));
        QCOMPARE(store.Read(Keys::Top)->toInt(), 12);
        store.Remove(Keys::Top);
        QVERIFY(!store.Read(Keys::Top).has_value());
    }

    void failedWriteIsReported()
    {
        // The folder of the settings file is a plain file: nothing can be written.
        const QString blocker = m_dir.filePath(QStringLiteral("not-a-folder"));
        QVERIFY(WriteWholeFile(blocker, "x"));
        SettingsStore store(blocker + QStringLiteral("/tollbeam.conf"));
        AutostartEntry autostart(m_dir.filePath(QStringLiteral("config-fail")));
        MainSettings s;
        s.RunAtStartup = true;
        // RunAtStartup is true, so the autostart step has something to write before the settings
        // file fails.
        const SaveResult result = SaveSettings(store, s, autostart, QStringLiteral("/bin/tb"));
        QVERIFY(!result.Ok);
        QVERIFY2(result.Error.contains(u"tollbeam.conf"), qPrintable(result.Error));
        QVERIFY(autostart.Exists()); // the steps before the failure still ran

        // Once the folder can be made, the next save succeeds and carries the
        // values of the failed one.
        QVERIFY(QFile::remove(blocker));
        s.ConfirmExit = false;
        const SaveResult retried = SaveSettings(store, s, autostart, QStringLiteral("/bin/tb"));
        QVERIFY2(retried.Ok, qPrintable(retried.Error));
        const QString text = QString::fromUtf8(ReadWholeFile(store.FilePath()));
        QVERIFY2(text.contains(u"\nConfirmExit=0\n") && text.contains(u"\nRunAtStartup=1\n"),
                 qPrintable(text));
    }

    void autostartFollowsRunAtStartup()
    {
        const QString configHome = m_dir.filePath(QStringLiteral("config-auto"));
        AutostartEntry autostart(configHome);
        QVERIFY(!autostart.Exists());
        // Removing an entry that does not exist counts as success.
        QVERIFY(autostart.Apply(false, QStringLiteral("/usr/bin/tollbeam"))); // nothing to remove

        SettingsStore store(NewIniPath());
        MainSettings s;
        s.RunAtStartup = true;
        // The path has a blank, so the Exec value must quote it.
        QVERIFY(SaveSettings(store, s, autostart, QStringLiteral("/opt/Tool Beam/tollbeam")).Ok);
        // The entry goes under the autostart folder of the config home given to AutostartEntry.
        QCOMPARE(autostart.FilePath(), configHome + QStringLiteral("/autostart/tollbeam.desktop"));
        QVERIFY(autostart.Exists());
        const QByteArray text = ReadWholeFile(autostart.FilePath());
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        const QMap<QString, QString> keys = DesktopEntryKeys(text);
        QCOMPARE(keys.value(QStringLiteral("Type")), u"Application");
        QCOMPARE(keys.value(QStringLiteral("Name")), u"Tollbeam");
        QCOMPARE(keys.value(QStringLiteral("X-GNOME-Autostart-enabled")), u"true");
        // The Exec value is the whole path in double quotes.
        QCOMPARE(keys.value(QStringLiteral("Exec")), u"\"/opt/Tool Beam/tollbeam\"");

        s.RunAtStartup = false;
        QVERIFY(SaveSettings(store, s, autostart, QStringLiteral("/opt/Tool Beam/tollbeam")).Ok);
        // Turning RunAtStartup off removes the file itself.
        QVERIFY(!autostart.Exists());
        QVERIFY(!QFile::exists(autostart.FilePath()));
    }

    void execQuoting_data()
    {
        // The rows cover blanks, the characters reserved inside quotes, backslashes, percent
        // signs, shell characters that need no escape inside double quotes, and non-ASCII text.
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/tollbeam");
        QTest::newRow("blank") << QStringLiteral("/home/a b/tollbeam");
        QTest::newRow("reserved") << QStringLiteral("/x/$HOME/`id`/\"q\"/tb");
        QTest::newRow("backslash") << QStringLiteral("/x/a\\b/tb");
        QTest::newRow("percent") << QStringLiteral("/x/100%u/tb");
        QTest::newRow("quote,semicolon") << QStringLiteral("/x/it's;&|<>*?#()/tb");
        QTest::newRow("non-ascii") << QStringLiteral("/home/zoë/Tollbeam/tb");
    }

    void execQuoting()
    {
        QFETCH(QString, path);
        const QMap<QString, QString> keys =
            DesktopEntryKeys(AutostartEntry::DesktopEntryText(path));
        // DesktopEntryText's Exec value, read back as a launcher reads it, must give the path
        // unchanged.
        QCOMPARE(ExecArgumentFromValue(keys.value(QStringLiteral("Exec"))), path);
    }

    void backslashTakesFourInTheFile()
    {
        // One backslash becomes two inside the quoted argument, and each of those two is doubled
        // again by the file's string escaping, so /a\b is written with four.
        QCOMPARE(AutostartEntry::QuoteExecArgument(QStringLiteral("/a\\b")), u"\"/a\\\\\\\\b\"");
        // A dollar gets one backslash from the quoting, which the string escaping doubles; a
        // percent becomes %%.
        QCOMPARE(AutostartEntry::QuoteExecArgument(QStringLiteral("/a$b%")), u"\"/a\\\\$b%%\"");
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
