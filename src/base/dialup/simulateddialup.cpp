/*
 * Simulates a dial-up service from a scripted phone book: entries, dial results and timed state
 * sequences all come from SimulatedPhoneBook. Qt single-shot timers on the object's thread drive
 * those sequences. Dial and Appear both add a Connection and start RunStep, which applies one step
 * per timer and then schedules the next. End moves a connection into a bounded list of ended
 * statuses, which ConnectionStatus and HangUp still answer for. Read derives byte counters from
 * the time since a connection first reached Connected without error.
 */
#include "base/dialup/simulateddialup.h"

#include "base/dialup/dialuperrors.h"

#include <QTimer>

namespace {
// How many ended connections keep answering ConnectionStatus.
constexpr int EndedKept = 32;
} // namespace

SimulatedDialUp::SimulatedDialUp(SimulatedPhoneBook book, QObject *parent)
    : DialUpService(parent), m_book(std::move(book))
{
    for (const SimulatedOutside &outside : std::as_const(m_book.Outside)) {
        // Every outside connection is scheduled at construction; with this as the timer context,
        // no timer fires after the object is destroyed.
        QTimer::singleShot(outside.AppearMs, this, [this, outside] { Appear(outside); });
    }
}

bool SimulatedDialUp::Entries(QStringList &names)
{
    names.clear();
    // A stopped service fails every query with an empty list.
    if (!m_book.ServiceRunning)
        return false;
    for (const SimulatedEntry &entry : std::as_const(m_book.Entries))
        names.append(entry.Name);
    return true;
}

bool SimulatedDialUp::ActiveConnections(QList<DialConnection> &connections)
{
    connections.clear();
    if (!m_book.ServiceRunning)
        return false;
    for (const Connection &connection : std::as_const(m_connections))
        connections.append({connection.Handle, connection.Entry});
    return true;
}

bool SimulatedDialUp::ConnectionStatus(quint64 handle, DialStatus &status)
{
    if (const Connection *connection = Find(handle)) {
        status = connection->Status;
        return true;
    }
    // Ended handles keep answering with their final status until they fall out of the EndedKept
    // window.
    for (const auto &[ended, endedStatus] : std::as_const(m_ended)) {
        if (ended == handle) {
            status = endedStatus;
            return true;
        }
    }
    return false;
}

int SimulatedDialUp::EntryDialParams(const QString &entry, DialParams &params)
{
    if (!m_book.ServiceRunning)
        return DialError::ServiceNotRunning;
    const SimulatedEntry *found = FindEntry(entry);
    if (found == nullptr)
        return DialError::UnknownEntry;
    params = found->Params;
    return 0;
}

int SimulatedDialUp::Dial(const QString &entry, const DialParams &params, quint64 &handle)
{
    Q_UNUSED(params);
    // handle is zeroed first, so every failure leaves it at 0. A nonzero DialResult in the book
    // entry is returned as the failure.
    handle = 0;
    if (!m_book.ServiceRunning)
        return DialError::ServiceNotRunning;
    const SimulatedEntry *found = FindEntry(entry);
    if (found == nullptr)
        return DialError::UnknownEntry;
    if (found->DialResult != 0)
        return found->DialResult;

    handle = m_nextHandle++;
    Connection connection;
    connection.Handle = handle;
    connection.Entry = found->Name;
    connection.Status = {DialState::OpeningPort, 0};
    connection.OwnDial = true;
    m_connections.append(connection);
    RunStep(handle, found->Dial, 0);
    return 0;
}

void SimulatedDialUp::RunStep(quint64 handle, QList<SimulatedStep> steps, int index)
{
    if (index >= steps.size())
        return;
    // Only the delay is used now. When the timer fires, the connection is looked up again by
    // handle, because a HangUp or End in the meantime removes it.
    const SimulatedStep step = steps.at(index);
    QTimer::singleShot(step.DelayMs, this, [this, handle, steps = std::move(steps), index] {
        Connection *connection = Find(handle);
        if (connection == nullptr)
            return; // hung up or gone
        const SimulatedStep &now = steps.at(index);
        const DialStatus status{now.State, now.Error};
        // OwnDial is read before End, because End erases the connection from m_connections.
        const bool report = connection->OwnDial;
        if (now.State == DialState::Disconnected)
            End(handle, status);
        else
            connection->Status = status;
        // Up starts at the first error-free Connected step and is never restarted, so Read counts
        // bytes from that moment.
        if (now.State == DialState::Connected && now.Error == 0 && !connection->Up.isValid())
            connection->Up.start();
        if (report)
            emit DialStateChanged(handle, status.State, status.Error);
        // The chain stops at a Disconnected step or at any step with an error. A non-Disconnected
        // step with an error leaves the connection listed at that status.
        if (now.State != DialState::Disconnected && now.Error == 0)
            RunStep(handle, steps, index + 1);
    });
}

void SimulatedDialUp::Appear(const SimulatedOutside &outside)
{
    const quint64 handle = m_nextHandle++;
    Connection connection;
    connection.Handle = handle;
    connection.Entry = outside.Entry;
    connection.Status = {DialState::OpeningPort, 0};
    // Outside connections are not OwnDial, so their steps update the status but emit no
    // DialStateChanged.
    m_connections.append(connection);
    RunStep(handle, outside.States, 0);
    if (outside.DisappearMs >= 0) {
        // The delay is counted from the appearance, so AppearMs 1000 and DisappearMs 5000 end it
        // 4000 ms later. A negative DisappearMs leaves it until its own steps end it.
        QTimer::singleShot(outside.DisappearMs - outside.AppearMs, this, [this, handle] {
            if (Find(handle) != nullptr)
                End(handle, {DialState::Disconnected, 0});
        });
    }
}

int SimulatedDialUp::HangUp(quint64 handle)
{
    // Hanging up an already ended handle still succeeds; only handles that are neither live nor
    // remembered fail.
    if (Find(handle) != nullptr) {
        End(handle, {DialState::Disconnected, 0});
        return 0;
    }
    for (const auto &ended : std::as_const(m_ended)) {
        if (ended.first == handle)
            return 0;
    }
    return DialError::UnknownHandle;
}

void SimulatedDialUp::End(quint64 handle, DialStatus status)
{
    for (qsizetype i = 0; i < m_connections.size(); ++i) {
        if (m_connections.at(i).Handle == handle) {
            m_connections.removeAt(i);
            break;
        }
    }
    // Newest entries go last; once more than EndedKept (32) are held, the oldest are dropped
    // first.
    m_ended.append({handle, status});
    while (m_ended.size() > EndedKept)
        m_ended.removeFirst();
}

QString SimulatedDialUp::ErrorText(int code) const
{
    const auto own = m_book.ErrorTexts.constFind(code);
    // Texts from the book are cut to 100 characters; other codes fall back to the shared error
    // texts.
    if (own != m_book.ErrorTexts.constEnd())
        return own->left(100);
    return DialErrorText(code);
}

int SimulatedDialUp::CreateEntry()
{
    return DialError::NoSimulatedEditor;
}

int SimulatedDialUp::EditEntry(const QString &entry)
{
    Q_UNUSED(entry);
    return DialError::NoSimulatedEditor;
}

bool SimulatedDialUp::HasEntryEditor() const
{
    return false;
}

bool SimulatedDialUp::ConnectedState(quint32 &flags)
{
    // flags is reset, so a stopped service reports no flags.
    flags = 0;
    if (!m_book.ServiceRunning)
        return false;
    flags = m_book.Flags;
    return m_book.Connected;
}

const SimulatedEntry *SimulatedDialUp::FindEntry(const QString &name) const
{
    for (const SimulatedEntry &entry : m_book.Entries) {
        if (entry.Name == name)
            return &entry;
    }
    return nullptr;
}

SimulatedDialUp::Connection *SimulatedDialUp::Find(quint64 handle)
{
    for (Connection &connection : m_connections) {
        if (connection.Handle == handle)
            return &connection;
    }
    return nullptr;
}

namespace {

// The interface a simulated connection's traffic goes through.
QString InterfaceOf(quint64 handle)
{
    // Handle 7 gives "sim7"; Read matches interface names against this form.
    return QStringLiteral("sim%1").arg(handle);
}

} // namespace

QString SimulatedDialUp::ConnectionInterface(quint64 handle) const
{
    // Ended connections have no interface and give an empty string.
    for (const Connection &c : m_connections) {
        if (c.Handle == handle)
            return InterfaceOf(handle);
    }
    return {};
}

std::optional<ByteCounters> SimulatedDialUp::Read(const QString &interface)
{
    for (const Connection &c : std::as_const(m_connections)) {
        if (interface != InterfaceOf(c.Handle))
            continue;
        const SimulatedEntry *entry = FindEntry(c.Entry);
        // For example, 2000 bytes per second and 1500 ms since Up gives 2000 * 1500 / 1000 = 3000.
        // Before Connected, ms is 0 and so are the counters. An entry missing from the book gives
        // zero counters, while an interface with no live connection gives nothing.
        const qint64 ms = c.Up.isValid() ? c.Up.elapsed() : 0;
        const auto at = [ms](int perSecond) { return quint64(perSecond) * quint64(ms) / 1000; };
        return entry ? ByteCounters{at(entry->ReceivedPerSecond), at(entry->SentPerSecond)}
                     : ByteCounters{};
    }
    return std::nullopt;
}
