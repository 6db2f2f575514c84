/*
 * Turns Qt locale patterns into the program's own pattern language: d, m and y for dates; h, n and
 * s for time; am/pm markers; '/' and ':' standing for the separators; literals in double or single
 * quotes. It also finds which side of the digits the locale puts the currency symbol.
 * DisplayFormats starts from these system values and lets ApplyFormats lay the user's MainSettings
 * over them. It formats money through MoneyToFixed with grouping, and dates and times through
 * FormatPattern. It also writes and parses fixed-width duration texts.
 */
#include "base/core/formats.h"

#include <array>
#include <cmath>

namespace {

const std::array<const char *, 7> ShortDayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const std::array<const char *, 7> LongDayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};
const std::array<const char *, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<const char *, 12> LongMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// "%.<width>d": at least `width` digits, a minus sign in front of negatives.
QString Padded(qint64 value, int width)
{
    if (value < 0) {
        // Negating in unsigned arithmetic keeps the smallest qint64 representable, where signed
        // negation would overflow; Padded(-5, 2) gives "-05".
        const quint64 magnitude = quint64(0) - quint64(value);
        return u'-' + QString::number(magnitude).rightJustified(width, u'0');
    }
    return QString::number(value).rightJustified(width, u'0');
}

// Hours, minutes and seconds of a duration, each keeping its sign (the
// quotients and remainders truncate toward zero).
QString DurationText(qint64 seconds, int hourWidth)
{
    // With width 2, 3725 gives "01:02:05" and -3725 gives "-01:-02:-05".
    return Padded(seconds / 3600, hourWidth) + u':' + Padded((seconds / 60) % 60, 2) + u':' +
           Padded(seconds % 60, 2);
}

// An optional run of leading blanks, an optional sign and at least one digit.
std::optional<qint64> WholeNumber(QStringView text)
{
    qsizetype i = 0;
    // Only plain spaces are skipped, and only in front; a trailing blank or a tab is rejected
    // below.
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // An all-blank text, or a sign with no digits after it, is not a number.
    if (i >= text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return negative ? -value : value;
}

QStringView Chars(QStringView text, int first, int last)
{
    // 1-based, inclusive, cut to the text.
    const qsizetype from = first - 1;
    // Callers pass first >= 1; a start past the end gives an empty view, which WholeNumber then
    // rejects. For example, Chars("12:34:56", 7, 8) is "56".
    if (from >= text.size())
        return {};
    return text.mid(from, qMin<qsizetype>(last - first + 1, text.size() - from));
}

qint64 ParseParts(QStringView text, std::array<std::pair<int, int>, 3> parts)
{
    qint64 total = 0;
    const std::array<qint64, 3> scale = {3600, 60, 1};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::optional<qint64> v = WholeNumber(Chars(text, parts[i].first, parts[i].second));
        // Any part that is not a whole number makes the whole result 0, so a malformed text reads
        // as zero seconds rather than as an error.
        if (!v)
            return 0;
        total += *v * scale[i];
    }
    return total;
}

// Plain fixed-point digits with grouping: "1,234.50" for 12345000 with two
// decimals, ',' and '.'. The sign is left to the caller; `negative` tells it.
QString GroupedNumber(Money amount, int decimals, QChar thousands, QChar decimal, bool *negative)
{
    // The sign comes from MoneyToFixed's text, so that the grouping loop below sees digits alone.
    QString fixed = MoneyToFixed(amount, qBound(0, decimals, 4));
    *negative = fixed.startsWith(u'-');
    if (*negative)
        fixed.remove(0, 1);
    const qsizetype point = fixed.indexOf(u'.');
    const QString whole = point < 0 ? fixed : fixed.left(point);
    QString text;
    text.reserve(fixed.size() + whole.size() / 3 + 1);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Marks go before each position whose remaining digit count is a multiple of three:
        // "1234567" becomes "1,234,567". A null thousands separator leaves the digits ungrouped.
        if (i > 0 && (whole.size() - i) % 3 == 0 && !thousands.isNull())
            text += thousands;
        text += whole[i];
    }
    if (point >= 0)
        text += (decimal.isNull() ? QChar(u'.') : decimal) + fixed.mid(point + 1);
    return text;
}

// Appends literal text in the program's pattern quoting.
void AppendLiteral(QString &out, const QString &text)
{
    if (text.isEmpty())
        return;
    // Double quotes come first, and single quotes when the text holds a double quote. When it
    // holds both, the double quotes are dropped, since FormatPattern knows no escape inside
    // quotes.
    if (!text.contains(u'"'))
        out += u'"' + text + u'"';
    else if (!text.contains(u'\''))
        out += u'\'' + text + u'\'';
    else
        out += u'"' + QString(text).remove(u'"') + u'"';
}

// Reads a Qt quoted literal starting at `i` (on the opening quote); returns
// the text and moves `i` past the closing quote. "''" is one quote.
QString QtQuoted(QStringView pattern, qsizetype &i)
{
    QString text;
    // Steps over the opening quote; an unterminated quote takes the rest of the pattern.
    ++i;
    while (i < pattern.size()) {
        if (pattern[i] == u'\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                text += u'\'';
                i += 2;
                continue;
            }
            ++i;
            return text;
        }
        text += pattern[i++];
    }
    return text;
}

qsizetype RunLength(QStringView pattern, qsizetype i)
{
    // The run ignores case, so "Dd" counts as one token of two letters.
    const QChar c = pattern[i].toLower();
    qsizetype n = 1;
    while (i + n < pattern.size() && pattern[i + n].toLower() == c)
        ++n;
    return n;
}

bool StartsWithNoCase(QStringView text, qsizetype at, QStringView what)
{
    return text.mid(at).startsWith(what, Qt::CaseInsensitive);
}

// Whether a pattern asks for the 12-hour clock: it holds am/pm, a/p or ampm
// outside quoted text.
bool HasHalfDay(QStringView pattern)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            // An unclosed quote ends the search with false; FormatPattern likewise treats the rest
            // as literal.
            if (close < 0)
                return false;
            i = close;
            continue;
        }
        if (StartsWithNoCase(pattern, i, u"am/pm") || StartsWithNoCase(pattern, i, u"a/p") ||
            StartsWithNoCase(pattern, i, u"ampm"))
            return true;
    }
    return false;
}

} // namespace

// --- System formats -------------------------------------------------------

QString SystemFormats::DatePatternFromQt(QStringView qtPattern, QChar *separator)
{
    QChar sep;
    // The date separator is the first mark between the parts (not a blank).
    for (qsizetype i = 0; i < qtPattern.size(); ++i) {
        const QChar c = qtPattern[i];
        if (c == u'\'') {
            QtQuoted(qtPattern, i);
            // QtQuoted leaves i past the closing quote; the decrement cancels the loop's
            // increment.
            --i;
            continue;
        }
        // For "dd.MM.yyyy" the first such mark is '.'; a pattern with none falls back to '/'.
        if (!c.isLetterOrNumber() && !c.isSpace()) {
            sep = c;
            break;
        }
    }
    if (sep.isNull())
        sep = u'/';

    QString out;
    for (qsizetype i = 0; i < qtPattern.size();) {
        const QChar c = qtPattern[i];
        if (c == u'\'') {
            AppendLiteral(out, QtQuoted(qtPattern, i));
            continue;
        }
        if (c == u'd' || c == u'M' || c == u'y') {
            qsizetype n = 1;
            while (i + n < qtPattern.size() && qtPattern[i + n] == c)
                ++n;
            // Qt's d, M and y runs become lower-case runs of the same length, so "dd.MM.yyyy"
            // becomes "dd/mm/yyyy". A lower-case Qt m is not matched here and is quoted below as a
            // literal.
            out += QString(n, c.toLower());
            i += n;
            continue;
        }
        // Every occurrence of the separator becomes '/', which FormatPattern turns back into the
        // date separator. Letters, '/', ':' and '"' are quoted so they stay literal rather than
        // act as tokens or separators.
        if (c == sep)
            out += u'/';
        else if (c.isLetter() || c == u'/' || c == u':' || c == u'"')
            AppendLiteral(out, QString(c));
        else
            out += c;
        ++i;
    }
    if (separator)
        *separator = sep;
    return out;
}

QString SystemFormats::TimePatternFromQt(QStringView qtPattern)
{
    QString out;
    for (qsizetype i = 0; i < qtPattern.size();) {
        const QChar c = qtPattern[i];
        if (c == u'\'') {
            AppendLiteral(out, QtQuoted(qtPattern, i));
            continue;
        }
        qsizetype n = 1;
        while (i + n < qtPattern.size() && qtPattern[i + n] == c)
            ++n;
        switch (c.unicode()) {
        case 'h':
        case 'H':
            // Hour runs are capped at two letters, and H and h both become h. Whether the hour
            // shows as 12-hour is decided by an am/pm token in the result, not by the letter.
            out += QString(qMin<qsizetype>(n, 2), u'h');
            break;
        case 'm':
            // Qt's minute letter becomes n, the program's unambiguous minute; an m there would
            // mean minutes only straight after an hour token.
            out += QString(qMin<qsizetype>(n, 2), u'n');
            break;
        case 's':
            out += QString(qMin<qsizetype>(n, 2), u's');
            break;
        case 'A':
        case 'a': {
            const bool upper = c == u'A';
            n = 1;
            // Qt's "AP" or "ap" is consumed as one token and a lone "a" or "A" as another; either
            // becomes a single am/pm marker whose case follows the first letter.
            if (i + 1 < qtPattern.size() && qtPattern[i + 1].toLower() == u'p')
                n = 2;
            out += upper ? QStringLiteral("AM/PM") : QStringLiteral("am/pm");
            break;
        }
        case 't': // time zone
        case 'z': // milliseconds
            // Time zone and milliseconds are dropped: "h:mm:ss t" comes out as "h:nn:ss " and is
            // then trimmed.
            break;
        default:
            if (c.isLetter() || c == u'/' || c == u'"')
                AppendLiteral(out, QString(n, c));
            else
                out += QString(n, c);
        }
        i += n;
    }
    return out.trimmed();
}

SystemFormats SystemFormats::FromLocale(const QLocale &locale)
{
    SystemFormats f;
    f.CurrencySymbol = locale.currencySymbol(QLocale::CurrencySymbol);
    f.ShortDateFormat =
        DatePatternFromQt(locale.dateFormat(QLocale::ShortFormat), &f.DateSeparator);
    const QString group = locale.groupSeparator();
    // An empty group separator becomes a null QChar, which later means no grouping; an empty
    // decimal point falls back to '.'.
    f.ThousandsSeparator = group.isEmpty() ? QChar() : group.front();
    const QString point = locale.decimalPoint();
    f.DecimalSeparator = point.isEmpty() ? QChar(u'.') : point.front();

    // Where the locale puts the symbol: format one unit with a marker symbol
    // and see which side of the digits it lands on.
    const QChar marker(0x00A4);
    // A marker character is passed as the symbol so that its place in the sample can be found. For
    // example, a sample "1,00 " followed by the marker puts it after the last digit with a blank
    // between, which sets CurrencyAfter and CurrencySpaced.
    const QString sample = locale.toCurrencyString(1.0, QString(marker));
    const qsizetype at = sample.indexOf(marker);
    qsizetype firstDigit = -1;
    qsizetype lastDigit = -1;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        if (sample[i].isDigit()) {
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = i;
        }
    }
    // When the sample lacks the marker or any digit, the placement keeps the struct's defaults.
    if (at >= 0 && firstDigit >= 0) {
        f.CurrencyAfter = at > lastDigit;
        // Only the characters between the symbol and the nearest digit count; any space there, a
        // non-breaking one included, marks the symbol as spaced.
        const QStringView between = f.CurrencyAfter
                                        ? QStringView(sample).mid(lastDigit + 1, at - lastDigit - 1)
                                        : QStringView(sample).mid(at + 1, firstDigit - at - 1);
        for (const QChar c : between) {
            if (c.isSpace())
                f.CurrencySpaced = true;
        }
    }

    const QString longTime = TimePatternFromQt(locale.timeFormat(QLocale::LongFormat));
    // An empty converted pattern keeps the default LongTimeFormat.
    if (!longTime.isEmpty())
        f.LongTimeFormat = longTime;
    return f;
}

void SystemFormats::StartUserFormats(MainSettings &settings) const
{
    // Seeds the user's format settings with the system's values; the long time format is not among
    // them.
    settings.CurrencyString = CurrencySymbol;
    settings.UserDateFormat = ShortDateFormat;
    settings.UserDateSeparator = DateSeparator;
    settings.UserThousandsSeparator = ThousandsSeparator;
    settings.UserDecimalSeparator = DecimalSeparator;
}

// --- Display formats ------------------------------------------------------

DisplayFormats::DisplayFormats(SystemFormats system)
    : m_system(std::move(system)), m_currencySymbol(m_system.CurrencySymbol),
      m_shortDateFormat(m_system.ShortDateFormat), m_dateSeparator(m_system.DateSeparator),
      m_thousandsSeparator(m_system.ThousandsSeparator),
      m_decimalSeparator(m_system.DecimalSeparator), m_longTimeFormat(m_system.LongTimeFormat)
{
}

void DisplayFormats::ApplyFormats(const MainSettings &settings)
{
    // Every apply resets the long time format to HH:MM:SS, replacing the locale's pattern the
    // constructor took. With no am/pm in it, LongTimeIs24Hour becomes true.
    m_longTimeFormat = QStringLiteral("HH:MM:SS");
    // Everything starts again from the system's values, so turning UseUserCurrency off undoes an
    // earlier apply.
    QString currency = m_system.CurrencySymbol;
    m_shortDateFormat = m_system.ShortDateFormat;
    m_dateSeparator = m_system.DateSeparator;
    m_thousandsSeparator = m_system.ThousandsSeparator;
    m_decimalSeparator = m_system.DecimalSeparator;
    if (settings.UseUserCurrency) {
        currency = settings.CurrencyString;
        // A user value that is missing altogether leaves the system's in place.
        if (!settings.UserDateFormat.isEmpty())
            m_shortDateFormat = settings.UserDateFormat;
        if (!settings.UserDateSeparator.isNull())
            m_dateSeparator = settings.UserDateSeparator;
        // Taken even when null, so a user can turn grouping off; the other user values fall back
        // to the system's when null or empty.
        m_thousandsSeparator = settings.UserThousandsSeparator;
        if (!settings.UserDecimalSeparator.isNull())
            m_decimalSeparator = settings.UserDecimalSeparator;
    }
    // The symbol is trimmed and always given one trailing blank: "$" becomes "$ ". An all-blank
    // currency becomes a single blank, so ComposeMoney never sees it empty after an apply.
    m_currencySymbol = currency.trimmed() + u' ';
    m_currencyTrailingBlank = true;
    SetDisplayDecimalPlaces(settings.DisplayDecimalPlaces);
}

void DisplayFormats::SetDisplayDecimalPlaces(int places)
{
    // The same 0..4 range GroupedNumber allows.
    m_displayDecimalPlaces = qBound(0, places, 4);
}

bool DisplayFormats::LongTimeIs24Hour() const
{
    return !HasHalfDay(m_longTimeFormat);
}

QString DisplayFormats::ComposeMoney(const QString &number, bool negative) const
{
    const QString &symbol = m_currencySymbol;
    QString text;
    if (symbol.isEmpty()) {
        text = number;
    } else if (m_system.CurrencyAfter) {
        // With the symbol after, its trailing blank from ApplyFormats ends the text.
        text = number + (m_system.CurrencySpaced ? QStringLiteral(" ") : QString()) + symbol;
    } else {
        // The symbol's own trailing blank counts as the spacing, so no second blank is added.
        const bool blank = m_system.CurrencySpaced && !symbol.endsWith(u' ');
        text = symbol + (blank ? QStringLiteral(" ") : QString()) + number;
    }
    // The sign goes outside the symbol: -1234.50 with "$ " in front shows as "-$ 1,234.50".
    return negative ? u'-' + text : text;
}

QString DisplayFormats::FormatMoney(Money amount) const
{
    return FormatMoneyDecimals(amount, m_displayDecimalPlaces);
}

QString DisplayFormats::FormatMoneyDecimals(Money amount, int decimals) const
{
    bool negative = false;
    const QString number =
        GroupedNumber(amount, decimals, m_thousandsSeparator, m_decimalSeparator, &negative);
    return ComposeMoney(number, negative);
}

QString DisplayFormats::FormatNumber(Money amount) const
{
    return FormatNumberDecimals(amount, m_displayDecimalPlaces);
}

QString DisplayFormats::FormatNumberDecimals(Money amount, int decimals) const
{
    bool negative = false;
    const QString number =
        GroupedNumber(amount, decimals, m_thousandsSeparator, m_decimalSeparator, &negative);
    return negative ? u'-' + number : number;
}

QString DisplayFormats::FormatFloat12_2n(Money amount) const
{
    // Always two decimals and no symbol, right-justified to 12 characters; a longer text is not
    // cut.
    return FormatNumberDecimals(amount, 2).rightJustified(12, u' ');
}

QString DisplayFormats::FormatFloat12_2n(double amount) const
{
    // Money holds up to about 9.2e14; anything beyond (or not a number) is
    // shown as plain digits rather than wrapped.
    if (!std::isfinite(amount) || std::fabs(amount) >= 9.0e14)
        return QString::number(amount, 'f', 2).rightJustified(12, u' ');
    return FormatFloat12_2n(MoneyFromDouble(amount));
}

QString DisplayFormats::FormatDateTime(const QString &pattern, const QDateTime &moment) const
{
    if (!moment.isValid())
        return QString();
    return FormatPattern(pattern, moment.date(), moment.time(), 0);
}

QString DisplayFormats::FormatDateTime(const QString &pattern, QDate date, QTime time) const
{
    if (!date.isValid() || !time.isValid())
        return QString();
    return FormatPattern(pattern, date, time, 0);
}

QString DisplayFormats::ShortDateText(QDate date) const
{
    return FormatDateTime(m_shortDateFormat, date, QTime(0, 0));
}

QString DisplayFormats::LongTimeText(QTime time) const
{
    if (!time.isValid())
        return QString();
    // A fixed date stands in, so date tokens in a time pattern still produce text.
    return FormatPattern(m_longTimeFormat, QDate(2000, 1, 1), time, 0);
}

QString DisplayFormats::FormatPattern(QStringView pattern, QDate date, QTime time, int depth) const
{
    // Decided once for the whole pattern, so an hour token that comes before the am/pm token is
    // already on the 12-hour clock.
    const bool twelveHour = HasHalfDay(pattern);
    QString out;
    QChar lastToken; // the last letter token, lower case
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            // Either quote opens literal text that runs to the next quote of the same kind, with
            // no escape; an unclosed quote takes the rest of the pattern.
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = close < 0 ? pattern.size() : close + 1;
            continue;
        }
        if (c == u'/') {
            out += m_dateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            out += m_timeSeparator;
            ++i;
            continue;
        }
        const QChar lower = c.toLower();
        if (lower == u'a') {
            const bool pm = time.hour() >= 12;
            if (StartsWithNoCase(pattern, i, u"am/pm")) {
                // Copies the pattern's own letters, keeping their case: "am/pm" gives "pm" after
                // noon, and "AM/PM" gives "PM". a/p works the same way with one letter.
                out += pattern.mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (StartsWithNoCase(pattern, i, u"a/p")) {
                out += pattern[pm ? i + 2 : i];
                i += 3;
            } else if (StartsWithNoCase(pattern, i, u"ampm")) {
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                i += 4;
            } else {
                // A lone a is copied literally, yet it still counts as a token, so an m after it
                // is read as a month.
                out += c;
                ++i;
            }
            lastToken = u'a';
            continue;
        }
        // Non-letters and non-ASCII letters pass through unchanged.
        if (!c.isLetter() || c.unicode() > 127) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype n = RunLength(pattern, i);
        switch (lower.unicode()) {
        case 'd':
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += Padded(date.day(), 2);
            else if (n == 3)
                out += QLatin1String(ShortDayNames[date.dayOfWeek() - 1]);
            else if (n == 4)
                out += QLatin1String(LongDayNames[date.dayOfWeek() - 1]);
            else if (depth == 0)
                out += FormatPattern(m_shortDateFormat, date, time, depth + 1);
            break;
        case 'm':
            // An m run of one or two letters right after an hour token is minutes, as in "h:mm".
            // The ':' is not a letter token, so it leaves lastToken at h.
            if (lastToken == u'h' && n <= 2)
                out += n == 1 ? QString::number(time.minute()) : Padded(time.minute(), 2);
            else if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += Padded(date.month(), 2);
            else if (n == 3)
                out += QLatin1String(ShortMonthNames[date.month() - 1]);
            else
                out += QLatin1String(LongMonthNames[date.month() - 1]);
            break;
        case 'n':
            out += n == 1 ? QString::number(time.minute()) : Padded(time.minute(), 2);
            break;
        case 's':
            out += n == 1 ? QString::number(time.second()) : Padded(time.second(), 2);
            break;
        case 'z':
            // One or two z's give the milliseconds unpadded; three or more pad them to three
            // digits.
            out += n < 3 ? QString::number(time.msec()) : Padded(time.msec(), 3);
            break;
        case 'h': {
            int hour = time.hour();
            if (twelveHour) {
                // On the 12-hour clock 13:00 shows as 1, and both 0:00 and 12:00 show as 12.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : Padded(hour, 2);
            break;
        }
        case 'y':
            // Up to two y's give the last two digits (2002 gives "02"); three or more give a
            // four-digit year.
            out += n <= 2 ? Padded(date.year() % 100, 2) : Padded(date.year(), 4);
            break;
        case 't':
            // tt expands to the long time format only at the top level, and a single t gives h:nn.
            // Any t run of two or more inside an expansion gives nothing.
            if (n >= 2 && depth == 0)
                out += FormatPattern(m_longTimeFormat, date, time, depth + 1);
            else if (n == 1)
                out += FormatPattern(u"h:nn", date, time, depth + 1);
            break;
        default:
            // An unknown ASCII letter run is copied as it stands.
            out += pattern.mid(i, n);
            break;
        }
        lastToken = lower;
        i += n;
    }
    return out;
}

QString DisplayFormats::StampDateText(const CallStamp &stamp) const
{
    const QDate date = StampDate(stamp);
    if (!date.isValid())
        return Padded(stamp.Day(), 2) + u'_' + Padded(stamp.Month(), 2) + u'_' +
               Padded(stamp.Year2(), 2);
    return ShortDateText(date);
}

QString DisplayFormats::StampTimeText(const CallStamp &stamp)
{
    return Padded(stamp.Hour(), 2) + u':' + Padded(stamp.Minute(), 2) + u':' +
           Padded(stamp.Second(), 2);
}

QDate DisplayFormats::StampDate(const CallStamp &stamp)
{
    return stamp.Date();
}

QString DisplayFormats::FormatDuration(qint64 seconds)
{
    return DurationText(seconds, 2);
}

QString DisplayFormats::FormatLongDuration(qint64 seconds)
{
    return DurationText(seconds, 4);
}

qint64 DisplayFormats::ParseDuration(QStringView text)
{
    // Reads characters 1-2, 4-5 and 7-8 and never checks the separators between them: "01:02:05"
    // gives 3600 + 120 + 5 = 3725.
    return ParseParts(text, {{{1, 2}, {4, 5}, {7, 8}}});
}

qint64 DisplayFormats::ParseLongDuration(QStringView text)
{
    // The four-digit hour shifts the fields: "0001:02:05" gives 3725.
    return ParseParts(text, {{{1, 4}, {6, 7}, {9, 10}}});
}

QString DisplayFormats::SubText(const QString &text, int first, int last)
{
    // A range that ends before it starts, or ends below 1, is empty. A start below 1 moves to 1,
    // so SubText("abcdef", 0, 3) gives "abc".
    if (last < first)
        return QString();
    first = qMax(first, 1);
    if (last < first)
        return QString();
    return Chars(text, first, last).toString();
}

int DisplayFormats::MonthOf(QDate date)
{
    return date.isValid() ? date.month() : 0;
}

int DisplayFormats::SecondsOfDay(QTime time)
{
    if (!time.isValid())
        return 0;
    // Milliseconds are dropped; 01:02:05.900 gives 3725.
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

int DisplayFormats::SecondsOfDay(const QDateTime &moment)
{
    return moment.isValid() ? SecondsOfDay(moment.time()) : 0;
}
