/*
 * Turns a daytime server's reply into a UTC time and runs the TCP exchange that collects it.
 * DaytimeClient::Start opens the socket and arms one single-shot timer. Bytes pile up in m_reply
 * through ReadAvailable until the server closes, a socket error, the time-out or the size cap, and
 * each of these ends in Conclude. Conclude acts at most once per question, because Close clears
 * m_socket and every later call then finds no socket. It hands the bytes to ParseDaytimeReply,
 * which tries the fixed-position layout and then the free-text forms of ParseDaytimeText.
 */
#include "base/nettools/daytime.h"

#include "base/platform/clock.h"
#include "base/platform/directsocket.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace {

// Two decimal digits at `at`; -1 when either is not a digit.
int TwoDigits(const QByteArray &text, int at)
{
    // Callers keep at + 1 inside the text; ParseFixedDaytime checks the length before any call.
    const char a = text.at(at);
    const char b = text.at(at + 1);
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    // For "07" this is 0 * 10 + 7 = 7.
    return (a - '0') * 10 + (b - '0');
}

std::optional<QDateTime> ParseFixedDaytime(const QByteArray &reply);

// 1..12 for an English month name or its first three letters.
int MonthNumber(const QString &name)
{
    static const char *const months[] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};
    // Matching ignores letter case. A three-letter name matches the month it begins, so "Dec"
    // gives 12; any other length must be the full name, so "Sept" gives 0.
    const QString lower = name.toLower();
    for (int i = 0; i < 12; ++i) {
        const QLatin1String month(months[i]);
        if (lower == month || (lower.size() == 3 && month.startsWith(lower)))
            return i + 1;
    }
    // ParseDaytimeText rejects a month of 0.
    return 0;
}

bool IsWeekday(const QString &name)
{
    static const char *const days[] = {"monday", "tuesday",  "wednesday", "thursday",
                                       "friday", "saturday", "sunday"};
    // The same rule as MonthNumber: "THU" and "thursday" pass, "Thurs" fails.
    const QString lower = name.toLower();
    for (const char *day : days) {
        const QLatin1String full(day);
        if (lower == full || (lower.size() == 3 && full.startsWith(lower)))
            return true;
    }
    return false;
}

// The zone's distance from UTC in minutes; nothing for a zone not known.
std::optional<int> ZoneMinutes(const QString &zone)
{
    const QString z = zone.toUpper();
    if (z == u"Z" || z == u"UT" || z == u"UTC" || z == u"GMT")
        return 0;
    // Standard and daylight times of four North American zones, in minutes: "EST" is -300.
    static const std::pair<const char *, int> american[] = {
        {"EST", -5 * 60}, {"EDT", -4 * 60}, {"CST", -6 * 60}, {"CDT", -5 * 60},
        {"MST", -7 * 60}, {"MDT", -6 * 60}, {"PST", -8 * 60}, {"PDT", -7 * 60}};
    for (const auto &[name, minutes] : american) {
        if (z == QLatin1String(name))
            return minutes;
    }
    // Numeric zones, with or without a colon: "+0100" and "+01:00" both give 60, "-0530" gives
    // -330.
    static const QRegularExpression numeric(QStringLiteral("^([+-])(\\d\\d):?(\\d\\d)$"));
    const QRegularExpressionMatch m = numeric.match(z);
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(2).toInt();
    const int minutes = m.captured(3).toInt();
    // Hours past 14 or minutes past 59 count as an unknown zone, so "+1500" gives nothing.
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    const int total = hours * 60 + minutes;
    return m.captured(1) == u"-" ? -total : total;
}

} // namespace

std::optional<QDateTime> ParseDaytimeText(const QByteArray &reply)
{
    // The first line that holds anything, up to a zero byte.
    QString line;
    // Lines of only white space are skipped; when every line is blank, `line` ends empty.
    for (const QString &l : DaytimeReplyText(reply).split(u'\n')) {
        line = l.trimmed();
        if (!line.isEmpty())
            break;
    }
    // A line longer than 200 characters after trimming is not read.
    if (line.isEmpty() || line.size() > 200)
        return std::nullopt;

    // The pieces every form shares. A "-" directly before a zone name only
    // separates it from the time ("07:40:32-UTC").
    const QString time =
        QStringLiteral("(?<h>\\d{1,2}):(?<mi>\\d\\d):(?<s>\\d\\d)(?:\\.\\d{1,9})?");
    const QString zone =
        QStringLiteral("(?:\\s*-(?=[A-Za-z])|\\s*)(?<zone>[A-Za-z]{1,3}|[+-]\\d\\d:?\\d\\d)");
    const QString weekday = QStringLiteral("(?:(?<wd>[A-Za-z]+)\\.?,?\\s+)?");
    const QString month = QStringLiteral("(?<mon>[A-Za-z]+)\\.?");
    // The forms are tried in order, and the first whose pattern matches decides alone: a match
    // with bad values returns nothing rather than trying the later forms.
    const QStringList forms = {
        // Weekday, Month Day, Year Time-Zone
        QStringLiteral("^%1%2\\s+(?<d>\\d{1,2}),?\\s+(?<y>\\d{4}),?\\s+%3%4$")
            .arg(weekday, month, time, zone),
        // Day Month Year Time Zone (year of two or four digits)
        QStringLiteral("^%1(?<d>\\d{1,2})[\\s-]+%2[\\s-]+(?<y>\\d{4}|\\d\\d),?\\s+%3%4$")
            .arg(weekday, month, time, zone),
        // Weekday Month Day Time Zone Year
        QStringLiteral("^%1%2\\s+(?<d>\\d{1,2})\\s+%3%4\\s+(?<y>\\d{4})$")
            .arg(weekday, month, time, zone),
        // Weekday Month Day Time Year Zone
        QStringLiteral("^%1%2\\s+(?<d>\\d{1,2})\\s+%3\\s+(?<y>\\d{4})%4$")
            .arg(weekday, month, time, zone),
        // Year-Month-Day[T ]Time Zone
        QStringLiteral("^(?<y>\\d{4})-(?<mon>\\d\\d)-(?<d>\\d\\d)[Tt ]%1%2$").arg(time, zone),
    };
    for (const QString &form : forms) {
        const QRegularExpressionMatch m = QRegularExpression(form).match(line);
        if (!m.hasMatch())
            continue;
        // The weekday is optional, but one that is present must be real, so "Thurs, Dec 17 ..." is
        // refused.
        const QString weekdayName = m.captured(QStringLiteral("wd"));
        if (!weekdayName.isEmpty() && !IsWeekday(weekdayName))
            return std::nullopt;
        const QString monthText = m.captured(QStringLiteral("mon"));
        // Only the Year-Month-Day form captures a numeric month; every form captures some month,
        // so at(0) exists.
        const int monthNumber =
            monthText.at(0).isDigit() ? monthText.toInt() : MonthNumber(monthText);
        const QString yearText = m.captured(QStringLiteral("y"));
        // Two digits mean 2000 + YY: "26" gives 2026.
        const int year = yearText.size() == 2 ? 2000 + yearText.toInt() : yearText.toInt();
        const QDate date(year, monthNumber, m.captured(QStringLiteral("d")).toInt());
        // A fraction of a second is matched by the pattern but dropped here.
        const int hour = m.captured(QStringLiteral("h")).toInt();
        const int minute = m.captured(QStringLiteral("mi")).toInt();
        const int second = m.captured(QStringLiteral("s")).toInt();
        // For "Thu, 17 Dec 2026 07:40:32 +0100" the offset is 60 and the result is 06:40:32 UTC;
        // "EST" (-300) moves the time five hours later.
        const std::optional<int> offset = ZoneMinutes(m.captured(QStringLiteral("zone")));
        // QDate and QTime check the ranges, so 31 April or a second of 60 gives nothing, as do an
        // unknown month and an unknown zone.
        if (monthNumber == 0 || !date.isValid() || !QTime::isValid(hour, minute, second, 0) ||
            !offset)
            return std::nullopt;
        // The time is the zone's: UTC is that much earlier or later.
        return QDateTime(date, QTime(hour, minute, second), Qt::UTC).addSecs(-qint64(*offset) * 60);
    }
    return std::nullopt;
}

std::optional<QDateTime> ParseDaytimeReply(const QByteArray &reply)
{
    // A reply that fails the fixed layout for any reason still gets the free-text reading.
    if (auto fixed = ParseFixedDaytime(reply))
        return fixed;
    return ParseDaytimeText(reply);
}

namespace {

std::optional<QDateTime> ParseFixedDaytime(const QByteArray &reply)
{
    // "\nJJJJJ YY-MM-DD HH:MM:SS": 24 bytes before anything else.
    static constexpr int Length = 24;
    // The length check keeps every index up to 23 inside the reply.
    if (reply.size() < Length || reply.at(0) != '\n')
        return std::nullopt;
    // The five digits of the day number are checked but not used.
    for (int i = 1; i <= 5; ++i) {
        if (reply.at(i) < '0' || reply.at(i) > '9')
            return std::nullopt;
    }
    // With these separators in place, the two-digit fields start at 7, 10, 13, 16, 19 and 22.
    static constexpr std::pair<int, char> separators[] = {{6, ' '},  {9, '-'},  {12, '-'},
                                                          {15, ' '}, {18, ':'}, {21, ':'}};
    for (const auto &[at, c] : separators) {
        if (reply.at(at) != c)
            return std::nullopt;
    }
    const int year = TwoDigits(reply, 7);
    const int month = TwoDigits(reply, 10);
    const int day = TwoDigits(reply, 13);
    const int hour = TwoDigits(reply, 16);
    const int minute = TwoDigits(reply, 19);
    const int second = TwoDigits(reply, 22);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    // This layout has no zone, so the fields are taken as UTC: "26-12-17" gives 2026-12-17.
    const QDate date(2000 + year, month, day);
    if (!date.isValid() || !QTime::isValid(hour, minute, second, 0))
        return std::nullopt;
    return QDateTime(date, QTime(hour, minute, second), Qt::UTC);
}

} // namespace

QString DaytimeReplyText(const QByteArray &reply)
{
    // With no zero byte the whole reply is decoded.
    const qsizetype zero = reply.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? reply : reply.left(zero));
}

DaytimeClient::DaytimeClient(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    // BadReply here is no verdict yet. Conclude parses the reply for that outcome and turns it
    // into TimeRead when a time is found.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Whatever came before the time-out is the reply.
        if (m_reply.isEmpty())
            Conclude(TimeReading::Outcome::TimedOut);
        else
            Conclude(TimeReading::Outcome::BadReply);
    });
}

DaytimeClient::~DaytimeClient()
{
    // Close alone stops the timer and drops the socket, so destruction emits no Finished.
    Close();
}

void DaytimeClient::Start(const QString &host, quint16 port)
{
    // The earlier question is reported through Finished as Cancelled before the new one begins.
    if (m_socket)
        Cancel();
    m_reply.clear();
    m_socket = new QTcpSocket(this);
    UseNoProxy(*m_socket);
    connect(m_socket, &QTcpSocket::connected, this, &DaytimeClient::Connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &DaytimeClient::ReadAvailable);
    // RemoteHostClosed is left to the disconnected handler, which concludes with the same parse.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            return; // the normal end of a reply; disconnected follows
        if (!m_reply.isEmpty()) {
            // A reset after the line still leaves a whole reply to read.
            Conclude(TimeReading::Outcome::BadReply);
            return;
        }
        // The message is read before Conclude runs, while the socket still exists.
        Conclude(TimeReading::Outcome::ConnectionFailed, m_socket->errorString());
    });
    // The server closing the connection is the normal end: the reply is parsed, and an empty one
    // stays BadReply.
    connect(m_socket, &QTcpSocket::disconnected, this,
            [this] { Conclude(TimeReading::Outcome::BadReply); });
    // The timer runs from before the connection, so the time-out covers both the connect and the
    // whole reply.
    m_timer.start(m_timeoutMs);
    m_socket->connectToHost(host, port, QIODevice::ReadOnly);
}

void DaytimeClient::Cancel()
{
    if (m_socket)
        Conclude(TimeReading::Outcome::Cancelled);
}

void DaytimeClient::ReadAvailable()
{
    // A readyRead that arrives after Close finds no socket and is ignored.
    if (!m_socket)
        return;
    // The reply never grows past MaxReplyBytes in total; reaching the cap ends the question as if
    // the server had closed.
    m_reply += m_socket->read(MaxReplyBytes - m_reply.size());
    Q_EMIT DataArrived(m_reply.size());
    if (m_reply.size() >= MaxReplyBytes)
        Conclude(TimeReading::Outcome::BadReply);
}

void DaytimeClient::Conclude(TimeReading::Outcome why, const QString &error)
{
    // After Close m_socket is null, so a second call returns here and each question concludes
    // once.
    if (!m_socket)
        return;
    // The bytes still buffered belong to the reply too.
    if (why != TimeReading::Outcome::Cancelled && m_socket->bytesAvailable() > 0)
        m_reply += m_socket->read(MaxReplyBytes - m_reply.size());
    // Close comes after the last read, because abort discards what is still buffered.
    Close();
    TimeReading reading;
    reading.Reply = m_reply;
    reading.Result = why;
    reading.Error = error;
    if (why == TimeReading::Outcome::BadReply) {
        if (const auto time = ParseDaytimeReply(m_reply)) {
            reading.Result = TimeReading::Outcome::TimeRead;
            reading.ServerTime = *time;
            // The offset is positive when the server's clock is ahead of this machine's.
            reading.OffsetMs = m_clock.Now().msecsTo(*time);
        }
    }
    Q_EMIT Finished(reading);
}

void DaytimeClient::Close()
{
    m_timer.stop();
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    // The signals are cut before abort, so a disconnected or error signal that abort raises never
    // reaches Conclude. deleteLater is used because this may run inside one of the socket's own
    // signal handlers.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
