/*
 * Tests for the formatting layer: a SystemFormats is read from a QLocale or built by hand, and a
 * DisplayFormats made from it renders money, numbers, dates, times, durations and call stamps as
 * text. Before ApplyFormats the text follows the system values; ApplyFormats then takes the user's
 * choices from MainSettings, which StartUserFormats first fills from the system. Money is a 64-bit
 * integer with four implied decimals, rounded half to even for display. Every case is data-driven
 * through QTest columns, except a few direct comparisons.
 */
#include "base/core/formats.h"

#include <QTest>

#include <limits>

namespace {

// Builds a SystemFormats by hand with a pound symbol, the given date separator and a short date
// pattern. Every other field keeps its default, so the date-pattern tests do not depend on the
// machine's locale.
SystemFormats Formats(QChar dateSeparator, QString shortDate = QStringLiteral("dd/mm/yyyy"))
{
    SystemFormats f;
    f.CurrencySymbol = QStringLiteral("£");
    f.ShortDateFormat = std::move(shortDate);
    f.DateSeparator = dateSeparator;
    return f;
}

// Fills the six stamp bytes in this order: day, month, two-digit year, hour, minute and second.
// The stamps test shows that a year byte of 2 reads as 2002.
CallStamp Stamp(quint8 d, quint8 m, quint8 y, quint8 hh, quint8 mm, quint8 ss)
{
    CallStamp s;
    s.Bytes = {d, m, y, hh, mm, ss};
    return s;
}

} // namespace

class TestFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per locale. The money, date and time columns are what DisplayFormats produces from
    // the system values alone, before any ApplyFormats call.
    void systemFormatsFromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QChar>("dateSeparator");
        QTest::addColumn<QChar>("thousands");
        QTest::addColumn<QChar>("decimal");
        QTest::addColumn<QString>("money");    // 1234.5 before ApplyFormats
        QTest::addColumn<QString>("negative"); // -1234.565: half to even keeps the 6
        QTest::addColumn<QString>("date");     // 5 January 2024
        QTest::addColumn<QString>("longTime"); // 13:05:09 before ApplyFormats

        QTest::newRow("en_GB") << "en_GB"
                               << "£"
                               << "dd/mm/yyyy" << QChar(u'/') << QChar(u',') << QChar(u'.')
                               << "£1,234.50"
                               << "-£1,234.56"
                               << "05/01/2024"
                               << "13:05:09";
        // The short date pattern here uses single-letter fields, so the date comes out as "1/5/24"
        // with no zero padding.
        QTest::newRow("en_US") << "en_US"
                               << "$"
                               << "m/d/yy" << QChar(u'/') << QChar(u',') << QChar(u'.')
                               << "$1,234.50"
                               << "-$1,234.56"
                               << "1/5/24"
                               << "1:05:09 PM";
        // The pattern keeps "/" while the separator column is '.'. The date column shows that "/"
        // in a pattern is replaced by the separator, giving 05.01.24.
        QTest::newRow("de_DE") << "de_DE"
                               << "€"
                               << "dd/mm/yy" << QChar(u'.') << QChar(u'.') << QChar(u',')
                               << "1.234,50 €"
                               << "-1.234,56 €"
                               << "05.01.24"
                               << "13:05:09";
        // Unlike de_DE, the symbol goes before the amount with a blank, and the minus goes before
        // the symbol.
        QTest::newRow("nl_NL") << "nl_NL"
                               << "€"
                               << "dd/mm/yyyy" << QChar(u'-') << QChar(u'.') << QChar(u',')
                               << "€ 1.234,50"
                               << "-€ 1.234,56"
                               << "05-01-2024"
                               << "13:05:09";
    }

    void systemFormatsFromLocale()
    {
        QFETCH(QString, locale);
        const SystemFormats system = SystemFormats::FromLocale(QLocale(locale));
        QTEST(system.CurrencySymbol, "currency");
        QTEST(system.ShortDateFormat, "shortDate");
        QTEST(system.DateSeparator, "dateSeparator");
        QTEST(system.ThousandsSeparator, "thousands");
        QTEST(system.DecimalSeparator, "decimal");

        const DisplayFormats formats(system);
        // With four implied decimals, 12345000 is 1234.5000, shown with two places as 1234.50.
        QTEST(formats.FormatMoney(12345000), "money");
        // -12345650 is -1234.5650. The dropped digits are exactly half, so half to even leaves the
        // 6 and gives .56.
        QTEST(formats.FormatMoney(-12345650), "negative");
        QTEST(formats.ShortDateText(QDate(2024, 1, 5)), "date");
        QTEST(formats.LongTimeText(QTime(13, 5, 9)), "longTime");

        // The user's formats start as the system's.
        MainSettings settings;
        // Copies the system currency, date format and decimal separator into the settings, so the
        // user's formats start out equal to the system's.
        system.StartUserFormats(settings);
        QCOMPARE(settings.CurrencyString, system.CurrencySymbol);
        QCOMPARE(settings.UserDateFormat, system.ShortDateFormat);
        QCOMPARE(settings.UserDecimalSeparator, system.DecimalSeparator);
    }

    // Converts Qt date patterns into this program's pattern syntax. MM becomes mm and
    // single-quoted text becomes double-quoted. The first separator mark found becomes the
    // separator and is written as "/". A different mark is quoted, as in "dd.MM/yy". With no mark
    // at all, the separator stays '/'.
    void qtPatternsConvert_data()
    {
        QTest::addColumn<QString>("qt");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QChar>("separator");
        QTest::newRow("month name") << "d MMM yyyy"
                                    << "d mmm yyyy" << QChar(u'/');
        QTest::newRow("iso") << "yyyy-MM-dd"
                             << "yyyy/mm/dd" << QChar(u'-');
        QTest::newRow("quoted") << "dd.MM.yyyy 'г.'"
                                << "dd/mm/yyyy \"г.\"" << QChar(u'.');
        QTest::newRow("cjk") << "yyyy'年'M'月'd'日'"
                             << "yyyy\"年\"m\"月\"d\"日\"" << QChar(u'/');
        QTest::newRow("other mark quoted") << "dd.MM/yy"
                                           << "dd/mm\"/\"yy" << QChar(u'.');
    }

    void qtPatternsConvert()
    {
        QFETCH(QString, qt);
        QChar separator;
        // The separator is passed back through the pointer, alongside the returned pattern.
        QTEST(SystemFormats::DatePatternFromQt(qt, &separator), "pattern");
        QTEST(separator, "separator");
    }

    // In time patterns mm becomes nn and AP/ap become AM/PM and am/pm. The t field and the blank
    // before it are dropped, and H/HH map to h/hh.
    void qtTimePatternsConvert()
    {
        QCOMPARE(SystemFormats::TimePatternFromQt(u"h:mm:ss AP t"), u"h:nn:ss AM/PM");
        QCOMPARE(SystemFormats::TimePatternFromQt(u"HH:mm:ss t"), u"hh:nn:ss");
        QCOMPARE(SystemFormats::TimePatternFromQt(u"H.mm.ss"), u"h.nn.ss");
        QCOMPARE(SystemFormats::TimePatternFromQt(u"h:mm ap"), u"h:nn am/pm");
    }

    void applyFormatsWithUserCurrency()
    {
        const SystemFormats system = SystemFormats::FromLocale(QLocale(QStringLiteral("en_US")));
        DisplayFormats formats(system);
        MainSettings settings;
        system.StartUserFormats(settings);
        settings.UseUserCurrency = true;
        // Leading blanks are dropped but one trailing blank survives, as the next line expects.
        settings.CurrencyString = QStringLiteral("  EUR ");
        settings.UserDecimalSeparator = u',';
        settings.UserThousandsSeparator = u'.';
        settings.UserDateFormat = QStringLiteral("yy/mm/dd");
        settings.UserDateSeparator = u'-';
        formats.ApplyFormats(settings);
        QCOMPARE(formats.CurrencySymbol(), u"EUR ");
        // The kept trailing blank is the only space between symbol and amount.
        QCOMPARE(formats.FormatMoney(12345000), u"EUR 1.234,50");
        QCOMPARE(formats.FormatNumber(12345000), u"1.234,50");
        // The text is padded on the left to 12 characters: four blanks and the eight characters of
        // "1.234,50".
        QCOMPARE(formats.FormatFloat12_2n(Money(12345000)), u"    1.234,50");
        // The user's pattern puts the year first, and the user separator '-' replaces each "/".
        QCOMPARE(formats.ShortDateText(QDate(2024, 1, 5)), u"24-01-05");

        // Off again: the system's values, still with the one blank and 24 hours.
        settings.UseUserCurrency = false;
        formats.ApplyFormats(settings);
        // ApplyFormats, even without the user's currency, adds a blank after the system symbol,
        // which the plain system text before ApplyFormats did not have.
        QCOMPARE(formats.FormatMoney(12345000), u"$ 1,234.50");
        QCOMPARE(formats.ShortDateText(QDate(2024, 1, 5)), u"1/5/24");
        // The long time format is reported as HH:MM:SS here, although the plain en_US system text
        // used a 12-hour clock.
        QCOMPARE(formats.LongTimeFormat(), u"HH:MM:SS");

        // A symbol placed after the amount keeps its appended blank.
        const SystemFormats german = SystemFormats::FromLocale(QLocale(QStringLiteral("de_DE")));
        DisplayFormats de(german);
        // Default settings, so only the system values apply.
        de.ApplyFormats(MainSettings());
        QCOMPARE(de.FormatMoney(12345000), u"1.234,50 € ");
    }

    // Amounts are raw integers in ten-thousandths. The decimals column is used both for
    // SetDisplayDecimalPlaces and as the explicit argument of FormatMoneyDecimals.
    void moneyIsExact_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("number");
        QTest::newRow("zero") << qint64(0) << 2 << "$0.00"
                              << "0.00";
        // -0.0049 rounds to zero and is shown with no minus sign.
        QTest::newRow("below a cent") << qint64(-49) << 2 << "$0.00"
                                      << "0.00";
        // 1.2250 is an exact half, so half to even gives 1.22, while 1.2350 in the next row goes
        // up to the even 1.24.
        QTest::newRow("half to even down") << qint64(12250) << 2 << "$1.22"
                                           << "1.22";
        QTest::newRow("half to even up") << qint64(12350) << 2 << "$1.24"
                                         << "1.24";
        QTest::newRow("above half") << qint64(12251) << 2 << "$1.23"
                                    << "1.23";
        // With three places, 1.2345 drops a 5 alone, which is an exact half, and the even 4 stays.
        QTest::newRow("three decimals") << qint64(12345) << 3 << "$1.234"
                                        << "1.234";
        QTest::newRow("four decimals") << qint64(12345) << 4 << "$1.2345"
                                       << "1.2345";
        // 999.99 has no thousands group; grouping starts at 1000, as in the next row.
        QTest::newRow("no grouping") << qint64(9999900) << 2 << "$999.99"
                                     << "999.99";
        QTest::newRow("thousand") << qint64(10000000) << 2 << "$1,000.00"
                                  << "1,000.00";
        QTest::newRow("million") << qint64(-12345678900) << 2 << "-$1,234,567.89"
                                 << "-1,234,567.89";
        // The qint64 maximum, 9223372036854775807, read as ten-thousandths is
        // 922337203685477.5807, shown in full with four places.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << 4
                                 << "$922,337,203,685,477.5807"
                                 << "922,337,203,685,477.5807";
        // The qint64 minimum has no positive counterpart in the type. Its magnitude .5808 rounds
        // down to .58, and the row expects the full digits with a minus sign.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 2
                                  << "-$922,337,203,685,477.58"
                                  << "-922,337,203,685,477.58";
        // 0.1 + 0.2 as money is exactly 0.3; no binary fraction gets in the way.
        QTest::newRow("exact tenths") << qint64(1000 + 2000) << 2 << "$0.30"
                                      << "0.30";
    }

    // FormatMoney and FormatNumber take their places from SetDisplayDecimalPlaces, and
    // FormatMoneyDecimals must agree when given the same count directly.
    void moneyIsExact()
    {
        QFETCH(qint64, amount);
        QFETCH(int, decimals);
        DisplayFormats formats(SystemFormats::FromLocale(QLocale(QStringLiteral("en_US"))));
        formats.SetDisplayDecimalPlaces(decimals);
        QTEST(formats.FormatMoney(amount), "money");
        QTEST(formats.FormatNumber(amount), "number");
        QTEST(formats.FormatMoneyDecimals(amount, decimals), "money");
    }

    // The en_GB system values, with no ApplyFormats call.
    void float12_2n()
    {
        DisplayFormats formats(SystemFormats::FromLocale(QLocale(QStringLiteral("en_GB"))));
        QCOMPARE(formats.FormatFloat12_2n(Money(0)), u"        0.00");
        QCOMPARE(formats.FormatFloat12_2n(Money(12345000)), u"    1,234.50");
        QCOMPARE(formats.FormatFloat12_2n(Money(-12345000)), u"   -1,234.50");
        // 12345678901.2345 needs more than 12 characters and is shown in full, not cut.
        QCOMPARE(formats.FormatFloat12_2n(Money(123456789012345)), u"12,345,678,901.23");
        // The double overload: the binary sum 0.1 + 0.2 still prints as 0.30.
        QCOMPARE(formats.FormatFloat12_2n(0.1 + 0.2), u"        0.30");
        QCOMPARE(formats.FormatFloat12_2n(2.675), u"        2.68"); // 2.675 -> 2.6750 -> even
    }

    // The short form pads hours to two digits and the long form to four, and both grow when the
    // hours need more.
    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("longText");
        QTest::newRow("zero") << qint64(0) << "00:00:00"
                              << "0000:00:00";
        QTest::newRow("3661") << qint64(3661) << "01:01:01"
                              << "0001:01:01";
        QTest::newRow("last second of a day") << qint64(86399) << "23:59:59"
                                              << "0023:59:59";
        QTest::newRow("100 hours") << qint64(360000) << "100:00:00"
                                   << "0100:00:00";
        QTest::newRow("big hours") << qint64(12345) * 3600 + 59 << "12345:00:59"
                                   << "12345:00:59";
        // Each field of a negative duration carries its own minus. Here -3661 splits into -1 hour,
        // -1 minute and -1 second.
        QTest::newRow("negative") << qint64(-3661) << "-01:-01:-01"
                                  << "-0001:-01:-01";
        // Fields that come out as zero get no sign, so only the seconds show the minus.
        QTest::newRow("negative seconds only") << qint64(-59) << "00:00:-59"
                                               << "0000:00:-59";
    }

    void durations()
    {
        QFETCH(qint64, seconds);
        QTEST(DisplayFormats::FormatDuration(seconds), "shortText");
        QTEST(DisplayFormats::FormatLongDuration(seconds), "longText");
    }

    // Each parser accepts only its own hour width. Zero is the result for any text it rejects, so
    // a failure cannot be told apart from a parsed zero.
    void parseDurations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("shortValue");
        QTest::addColumn<qint64>("longValue");
        QTest::newRow("short form") << "01:01:01" << qint64(3661) << qint64(0);
        QTest::newRow("long form") << "0001:01:01" << qint64(0) << qint64(3661);
        QTest::newRow("100 hours") << "0100:00:00" << qint64(0) << qint64(360000);
        QTest::newRow("not a number") << "12:3x:00" << qint64(0) << qint64(0);
        QTest::newRow("long not a number") << "0012:3x:00" << qint64(0) << qint64(0);
        // A one-digit hour matches neither width.
        QTest::newRow("too short") << "1:00:00" << qint64(0) << qint64(0);
        QTest::newRow("empty") << "" << qint64(0) << qint64(0);
        // The separator characters are not checked, only the digit positions.
        QTest::newRow("other separators") << "23.59.59" << qint64(86399) << qint64(0);
        // The fields are not range-checked: 75 minutes adds 4500 seconds.
        QTest::newRow("minutes past 59 are taken") << "00:75:00" << qint64(4500) << qint64(0);
    }

    void parseDurations()
    {
        QFETCH(QString, text);
        QTEST(DisplayFormats::ParseDuration(text), "shortValue");
        QTEST(DisplayFormats::ParseLongDuration(text), "longValue");
    }

    // The values stay within the fixed hour widths the parsers accept: up to 9999 hours for the
    // long form and 99:59:59 for the short.
    void durationRoundTrip()
    {
        for (qint64 s : {qint64(0), qint64(1), qint64(3599), qint64(359999), qint64(9999) * 3600})
            QCOMPARE(DisplayFormats::ParseLongDuration(DisplayFormats::FormatLongDuration(s)), s);
        for (qint64 s : {qint64(0), qint64(61), qint64(99) * 3600 + 3599})
            QCOMPARE(DisplayFormats::ParseDuration(DisplayFormats::FormatDuration(s)), s);
    }

    // Pattern tokens are h/hh for hours, nn (or MM after HH) for minutes, and ss for seconds.
    // Dates use d, ddd, dddd, mm, mmm, mmmm, yy and yyyy, with am/pm, AM/PM or a/p for the half
    // day. A "/" in a pattern is replaced by the separator.
    void dateTimePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");

        const QString clock = QStringLiteral("h:nn:ss am/pm - ddd, d mmmm yyyy");
        const QDate jan14(2002, 1, 14);
        QTest::newRow("clock afternoon")
            << clock << QChar(u'/') << QDateTime(jan14, QTime(15, 5, 9))
            << "3:05:09 pm - Mon, 14 January 2002";
        // Hour 0 on the 12-hour clock is shown as 12, with am.
        QTest::newRow("clock after midnight")
            << clock << QChar(u'/') << QDateTime(jan14, QTime(0, 30, 0))
            << "12:30:00 am - Mon, 14 January 2002";
        // Noon is 12 pm, not 12 am.
        QTest::newRow("clock noon") << clock << QChar(u'/') << QDateTime(jan14, QTime(12, 0, 0))
                                    << "12:00:00 pm - Mon, 14 January 2002";
        QTest::newRow("clock before noon")
            << clock << QChar(u'/') << QDateTime(jan14, QTime(11, 59, 59))
            << "11:59:59 am - Mon, 14 January 2002";
        QTest::newRow("clock before midnight")
            << clock << QChar(u'/') << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))
            << "11:59:59 pm - Tue, 31 December 2024";
        QTest::newRow("long date")
            << "ddd, d mmmm yyyy" << QChar(u'/') << QDateTime(QDate(2024, 2, 29), QTime(0, 0))
            << "Thu, 29 February 2024";
        QTest::newRow("atomic time")
            << "h:nn am/pm dddd, d mmmm yyyy" << QChar(u'/')
            << QDateTime(QDate(2024, 12, 1), QTime(9, 7, 30)) << "9:07 am Sunday, 1 December 2024";
        QTest::newRow("long time")
            << "HH:MM:SS" << QChar(u'/') << QDateTime(jan14, QTime(13, 5, 9)) << "13:05:09";
        QTest::newRow("long time midnight")
            << "HH:MM:SS" << QChar(u'/') << QDateTime(jan14, QTime(0, 0, 0)) << "00:00:00";
        QTest::newRow("day month year")
            << "dd/mm/yy" << QChar(u'/') << QDateTime(QDate(2009, 3, 7), QTime(0, 0)) << "07/03/09";
        QTest::newRow("separator stands for /")
            << "dd/mm/yy" << QChar(u'.') << QDateTime(QDate(2009, 3, 7), QTime(0, 0)) << "07.03.09";
        // Only "/" is replaced by the separator; a literal minus is kept.
        QTest::newRow("literal minus")
            << "yy-mm-dd" << QChar(u'.') << QDateTime(QDate(2009, 3, 7), QTime(0, 0)) << "09-03-07";
        QTest::newRow("user separator")
            << "yy/mm/dd" << QChar(u'-') << QDateTime(QDate(2009, 3, 7), QTime(0, 0)) << "09-03-07";
        QTest::newRow("upper case half day")
            << "hh:nn AM/PM" << QChar(u'/') << QDateTime(jan14, QTime(0, 1)) << "12:01 AM";
        QTest::newRow("a/p") << "h:nn a/p" << QChar(u'/') << QDateTime(jan14, QTime(18, 1))
                             << "6:01 p";
        // mm right after an hour field means minutes (08). The lone m later means the month,
        // January, and prints 1.
        QTest::newRow("minutes after hours")
            << "hh:mm m" << QChar(u'/') << QDateTime(jan14, QTime(7, 8)) << "07:08 1";
        // Upper-case MMM gives the short month name here, the same as mmm.
        QTest::newRow("month names")
            << "mmm mmmm MMM" << QChar(u'/') << QDateTime(QDate(2024, 9, 1), QTime(0, 0))
            << "Sep September Sep";
        // Both double and single quotes mark literal text.
        QTest::newRow("quoted text")
            << "\"at\" h 'hours'" << QChar(u'/') << QDateTime(jan14, QTime(9, 0)) << "at 9 hours";
        // ddddd expands to the short date pattern from Formats, dd/mm/yyyy, with the separator
        // '-'.
        QTest::newRow("short date token")
            << "ddddd" << QChar(u'-') << QDateTime(QDate(2009, 3, 7), QTime(0, 0)) << "07-03-2009";
    }

    void dateTimePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QChar, separator);
        QFETCH(QDateTime, moment);
        // The short date is left at its default, which the ddddd row depends on.
        const DisplayFormats formats(Formats(separator));
        QTEST(formats.FormatDateTime(pattern, moment), "text");
    }

    // A valid stamp becomes a date in the 2000s. An invalid one gets no date, and its raw bytes
    // are joined with underscores instead.
    void stamps()
    {
        DisplayFormats formats(Formats(u'/'));
        const CallStamp good = Stamp(14, 1, 2, 15, 5, 9);
        QCOMPARE(DisplayFormats::StampDate(good), QDate(2002, 1, 14));
        QCOMPARE(formats.StampDateText(good), u"14/01/2002");
        QCOMPARE(DisplayFormats::StampTimeText(good), u"15:05:09");

        // Day 31 of month 2 is no date, so StampDateText shows the raw bytes. StampTimeText does
        // no range check at all.
        const CallStamp feb31 = Stamp(31, 2, 24, 25, 61, 99);
        QVERIFY(!DisplayFormats::StampDate(feb31).isValid());
        QCOMPARE(formats.StampDateText(feb31), u"31_02_24");
        QCOMPARE(DisplayFormats::StampTimeText(feb31), u"25:61:99");

        const CallStamp empty;
        QVERIFY(!DisplayFormats::StampDate(empty).isValid());
        // A default CallStamp has all-zero bytes and is shown padded to two digits.
        QCOMPARE(formats.StampDateText(empty), u"00_00_00");

        const CallStamp garbage = Stamp(255, 255, 255, 255, 255, 255);
        // Byte values wider than two digits are shown in full.
        QCOMPARE(formats.StampDateText(garbage), u"255_255_255");
        QCOMPARE(DisplayFormats::StampTimeText(garbage), u"255:255:255");
    }

    // The start and end positions count from 1 and include both ends, so 2..4 gives "bcd". Start 0
    // reads as 1, an end past the text is clamped, and a start after the end or past the text
    // gives a null string.
    void smallHelpers()
    {
        const QString text = QStringLiteral("abcdef");
        QCOMPARE(DisplayFormats::SubText(text, 2, 4), u"bcd");
        QCOMPARE(DisplayFormats::SubText(text, 4, 3), QString());
        QCOMPARE(DisplayFormats::SubText(text, 5, 99), u"ef");
        QCOMPARE(DisplayFormats::SubText(text, 7, 9), QString());
        QCOMPARE(DisplayFormats::SubText(text, 0, 2), u"ab");
        QCOMPARE(DisplayFormats::SubText(text, -5, -1), QString());

        QCOMPARE(DisplayFormats::MonthOf(QDate(2024, 12, 31)), 12);
        // An invalid date gives month 0.
        QCOMPARE(DisplayFormats::MonthOf(QDate()), 0);
        QCOMPARE(DisplayFormats::SecondsOfDay(QTime(0, 0)), 0);
        // Milliseconds are dropped, not rounded.
        QCOMPARE(DisplayFormats::SecondsOfDay(QTime(23, 59, 59, 999)), 86399);
        // The QDateTime overload uses only the time of day.
        QCOMPARE(DisplayFormats::SecondsOfDay(QDateTime(QDate(2024, 3, 31), QTime(13, 5, 9))),
                 13 * 3600 + 5 * 60 + 9);
    }
};

// Runs the tests with a core application and no GUI, as the moc include below needs for the
// Q_OBJECT class.
QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
