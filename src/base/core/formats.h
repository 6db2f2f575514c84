#pragma once

#include "base/core/mainsettings.h"
#include "base/core/money.h"
#include "base/core/stamp.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

// Date and time patterns use these tokens, case-insensitively:
//   d dd ddd dddd   day, two-digit day, "Mon", "Monday" (ddddd: the short date format)
//   m mm mmm mmmm   month, two-digit month, "Jan", "January"; m and mm right
//                   after an h or hh token are minutes
//   n nn            minutes        s ss   seconds        z zzz   milliseconds
//   h hh            hour; 12-hour when the pattern holds am/pm or a/p
//   am/pm a/p ampm  the half of the day, in the letter case written
//   yy yyyy         two- and four-digit year
//   tt              the long time format
//   /               the date separator      :   the time separator
//   "text" 'text'   literal text
// Any other character stands for itself.

// The operating system's formats, captured once at start-up.
struct SystemFormats
{
    QString CurrencySymbol;
    QString ShortDateFormat; // pattern as above, e.g. "dd/mm/yyyy"
    QChar DateSeparator = u'/';
    QChar ThousandsSeparator = u',';
    QChar DecimalSeparator = u'.';
    bool CurrencyAfter = false;  // the symbol follows the amount ("1,00 €")
    bool CurrencySpaced = false; // a blank stands between symbol and amount
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");

    // The formats of `locale` (QLocale::system() in the program).
    static SystemFormats FromLocale(const QLocale &locale);

    // Start values of the user's five formats (step 10 of the main window's
    // creation): the system's values.
    void StartUserFormats(MainSettings &settings) const;

    // Converts a Qt date pattern ("dd.MM.yy") to the program's pattern
    // ("dd/mm/yy"); the first separator found becomes the date separator
    // (`separator` is set to it, '/' when the pattern has none).
    static QString DatePatternFromQt(QStringView qtPattern, QChar *separator);
    // Converts a Qt time pattern ("h:mm:ss AP t") to the program's pattern
    // ("h:nn:ss AM/PM"); time zone and millisecond parts are dropped.
    static QString TimePatternFromQt(QStringView qtPattern);
};

// The display formats in force: money, numbers, dates and times, plus the
// small duration and stamp helpers every window uses.
//
// Until ApplyFormats runs, the active values are the system's as they are.
// ApplyFormats installs the 24-hour long time format, the user's or the
// system's five values, and a currency symbol trimmed and followed by one blank.
class DisplayFormats
{
public:
    explicit DisplayFormats(SystemFormats system);

    const SystemFormats &System() const { return m_system; }

    void ApplyFormats(const MainSettings &settings);
    void SetDisplayDecimalPlaces(int places);

    QString CurrencySymbol() const { return m_currencySymbol; }
    QString ShortDateFormat() const { return m_shortDateFormat; }
    QChar DateSeparator() const { return m_dateSeparator; }
    QChar ThousandsSeparator() const { return m_thousandsSeparator; }
    QChar DecimalSeparator() const { return m_decimalSeparator; }
    QChar TimeSeparator() const { return m_timeSeparator; }
    int DisplayDecimalPlaces() const { return m_displayDecimalPlaces; }
    QString LongTimeFormat() const { return m_longTimeFormat; }
    bool LongTimeIs24Hour() const;
    bool CurrencyHasTrailingBlank() const { return m_currencyTrailingBlank; }

    // Money in the currency format with DisplayDecimalPlaces decimals,
    // rounded half to even; a negative amount starts with "-".
    QString FormatMoney(Money amount) const;
    QString FormatMoneyDecimals(Money amount, int decimals) const;
    // Plain number with thousands separators and DisplayDecimalPlaces decimals.
    QString FormatNumber(Money amount) const;
    QString FormatNumberDecimals(Money amount, int decimals) const;
    // "%12.2n": two decimals, thousands separators, right-aligned to 12.
    QString FormatFloat12_2n(Money amount) const;
    QString FormatFloat12_2n(double amount) const;

    QString FormatDateTime(const QString &pattern, const QDateTime &moment) const;
    QString FormatDateTime(const QString &pattern, QDate date, QTime time = QTime(0, 0)) const;
    QString ShortDateText(QDate date) const;
    QString LongTimeText(QTime time) const;

    // The stamp's date in the short date format; "dd_mm_yy" of its bytes when
    // they are no valid date.
    QString StampDateText(const CallStamp &stamp) const;
    // "hh:mm:ss" of the stamp's time bytes.
    static QString StampTimeText(const CallStamp &stamp);
    // The stamp's date (year + 2000); invalid when the bytes are no date.
    static QDate StampDate(const CallStamp &stamp);

    // "%.2d:%.2d:%.2d" of hours, minutes, seconds; each part keeps the sign of
    // a negative duration, and big hours keep all their digits.
    static QString FormatDuration(qint64 seconds);
    // "%.4d:%.2d:%.2d" likewise.
    static QString FormatLongDuration(qint64 seconds);
    // Characters 1-2 hours, 4-5 minutes, 7-8 seconds; 0 when a part is no
    // whole number.
    static qint64 ParseDuration(QStringView text);
    // Characters 1-4 hours, 6-7 minutes, 9-10 seconds; otherwise as above.
    static qint64 ParseLongDuration(QStringView text);

    // Characters first..last (1-based, inclusive); empty when last < first.
    static QString SubText(const QString &text, int first, int last);
    // Month number 1..12 (0 for an invalid date).
    static int MonthOf(QDate date);
    // Whole seconds since midnight, 0..86399 (0 for an invalid time).
    static int SecondsOfDay(QTime time);
    static int SecondsOfDay(const QDateTime &moment);

private:
    QString FormatPattern(QStringView pattern, QDate date, QTime time, int depth) const;
    QString ComposeMoney(const QString &number, bool negative) const;

    SystemFormats m_system;
    QString m_currencySymbol;
    QString m_shortDateFormat;
    QChar m_dateSeparator;
    QChar m_thousandsSeparator;
    QChar m_decimalSeparator;
    QChar m_timeSeparator = u':';
    int m_displayDecimalPlaces = 2;
    QString m_longTimeFormat;
    bool m_currencyTrailingBlank = false;
};
