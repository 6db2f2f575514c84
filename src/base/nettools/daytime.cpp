#include "base/nettools/daytime.h"

#include "base/platform/clock.h"
#include "base/platform/directsocket.h"

#include <QTcpSocket>

namespace {

// Two decimal digits at `at`; -1 when either is not a digit.
int TwoDigits(const QByteArray &text, int at)
{
    const char a = text.at(at);
    const char b = text.at(at + 1);
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

} // namespace

std::optional<QDateTime> ParseDaytimeReply(const QByteArray &reply)
{
    // "\nJJJJJ YY-MM-DD HH:MM:SS": 24 bytes before anything else.
    static constexpr int Length = 24;
    if (reply.size() < Length || reply.at(0) != '\n')
        return std::nullopt;
    for (int i = 1; i <= 5; ++i) {
        if (reply.at(i) < '0' || reply.at(i) > '9')
            return std::nullopt;
    }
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
    const QDate date(2000 + year, month, day);
    if (!date.isValid() || !QTime::isValid(hour, minute, second, 0))
        return std::nullopt;
    return QDateTime(date, QTime(hour, minute, second), Qt::UTC);
}

QString DaytimeReplyText(const QByteArray &reply)
{
    const qsizetype zero = reply.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? reply : reply.left(zero));
}

DaytimeClient::DaytimeClient(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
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
    Close();
}

void DaytimeClient::Start(const QString &host, quint16 port)
{
    if (m_socket)
        Cancel();
    m_reply.clear();
    m_socket = new QTcpSocket(this);
    UseNoProxy(*m_socket);
    connect(m_socket, &QTcpSocket::connected, this, &DaytimeClient::Connected);
    connect(m_socket, &QTcpSocket::readyRead, this, &DaytimeClient::ReadAvailable);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            return; // the normal end of a reply; disconnected follows
        if (!m_reply.isEmpty()) {
            // A reset after the line still leaves a whole reply to read.
            Conclude(TimeReading::Outcome::BadReply);
            return;
        }
        Conclude(TimeReading::Outcome::ConnectionFailed, m_socket->errorString());
    });
    connect(m_socket, &QTcpSocket::disconnected, this,
            [this] { Conclude(TimeReading::Outcome::BadReply); });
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
    if (!m_socket)
        return;
    m_reply += m_socket->read(MaxReplyBytes - m_reply.size());
    Q_EMIT DataArrived(m_reply.size());
    if (m_reply.size() >= MaxReplyBytes)
        Conclude(TimeReading::Outcome::BadReply);
}

void DaytimeClient::Conclude(TimeReading::Outcome why, const QString &error)
{
    if (!m_socket)
        return;
    // The bytes still buffered belong to the reply too.
    if (why != TimeReading::Outcome::Cancelled && m_socket->bytesAvailable() > 0)
        m_reply += m_socket->read(MaxReplyBytes - m_reply.size());
    Close();
    TimeReading reading;
    reading.Reply = m_reply;
    reading.Result = why;
    reading.Error = error;
    if (why == TimeReading::Outcome::BadReply) {
        if (const auto time = ParseDaytimeReply(m_reply)) {
            reading.Result = TimeReading::Outcome::TimeRead;
            reading.ServerTime = *time;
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
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
