/*
 * Implements the dial-up service in memory. The phone book, connections, call results and flags
 * are all set by the test, and every service call is appended to a call log that the query helpers
 * filter. Dial creates a connection and schedules its script. Each scripted step is a Pending
 * entry with a single-shot timer; Deliver applies the step to the connection and emits
 * DialStateChanged. HangUp and FinishScripts remove pending entries, so timers whose entry is gone
 * do nothing.
 */
#include "support/fakedialup.h"

#include <QTimer>

FakeDialUp::FakeDialUp(QObject *parent) : DialUpService(parent) {}

void FakeDialUp::SetEntries(const QStringList &names)
{
    m_entries = names;
}

void FakeDialUp::AddEntry(const QString &name, const DialParams &params)
{
    m_entries.append(name);
    m_params.insert(name, params);
}

void FakeDialUp::RemoveEntry(const QString &name)
{
    m_entries.removeAll(name);
    m_params.remove(name);
}

void FakeDialUp::SetDialParams(const QString &entry, const DialParams &params)
{
    m_params.insert(entry, params);
    // Setting parameters clears any error set earlier, so EntryDialParams succeeds again.
    m_paramErrors.remove(entry);
}

void FakeDialUp::SetDialParamsError(const QString &entry, int code)
{
    m_paramErrors.insert(entry, code);
}

quint64 FakeDialUp::AddConnection(const QString &entry, DialStatus status, quint64 handle)
{
    // Only a handle of 0 draws from and advances the counter; a handle the test gives leaves the
    // counter alone.
    if (handle == 0)
        handle = m_nextHandle++;
    m_connections.append({handle, entry, status, true});
    return handle;
}

void FakeDialUp::SetStatus(quint64 handle, int state, int error)
{
    if (Connection *connection = Find(handle))
        connection->Status = {state, error};
}

void FakeDialUp::SetListed(quint64 handle, bool listed)
{
    if (Connection *connection = Find(handle))
        connection->Listed = listed;
}

void FakeDialUp::RemoveConnection(quint64 handle)
{
    // Removes only the first connection with this handle.
    for (qsizetype i = 0; i < m_connections.size(); ++i) {
        if (m_connections.at(i).Handle == handle) {
            m_connections.removeAt(i);
            return;
        }
    }
}

void FakeDialUp::RemoveAllConnections()
{
    m_connections.clear();
}

QList<DialConnection> FakeDialUp::Connections() const
{
    QList<DialConnection> connections;
    // Connections that are not listed are left out here, though ConnectionStatus still finds them.
    for (const Connection &connection : m_connections) {
        if (connection.Listed)
            connections.append({connection.Handle, connection.Entry});
    }
    return connections;
}

void FakeDialUp::SetDialScript(const QString &entry, const QList<Step> &steps)
{
    m_scripts.insert(entry, steps);
}

void FakeDialUp::SetEntryEditor(bool available, int createResult, int editResult)
{
    m_editor = available;
    m_createResult = createResult;
    m_editResult = editResult;
}

void FakeDialUp::SetConnectedState(bool connected, quint32 flags)
{
    m_connected = connected;
    m_flags = flags;
}

QStringList FakeDialUp::CallNames() const
{
    QStringList names;
    for (const Call &call : m_calls)
        names.append(call.Name);
    return names;
}

int FakeDialUp::CountOf(const QString &name) const
{
    int count = 0;
    for (const Call &call : m_calls) {
        if (call.Name == name)
            ++count;
    }
    return count;
}

QStringList FakeDialUp::DialledEntries() const
{
    QStringList entries;
    for (const Call &call : m_calls) {
        if (call.Name == u"Dial")
            entries.append(call.Entry);
    }
    return entries;
}

QList<quint64> FakeDialUp::HungUpHandles() const
{
    QList<quint64> handles;
    for (const Call &call : m_calls) {
        if (call.Name == u"HangUp")
            handles.append(call.Handle);
    }
    return handles;
}

void FakeDialUp::Record(const QString &name, const QString &entry, quint64 handle,
                        const DialParams &params) const
{
    // m_calls is mutable so const service calls such as ErrorText and HasEntryEditor are logged
    // too.
    m_calls.append({name, entry, handle, params});
}

FakeDialUp::Connection *FakeDialUp::Find(quint64 handle)
{
    for (Connection &connection : m_connections) {
        if (connection.Handle == handle)
            return &connection;
    }
    return nullptr;
}

void FakeDialUp::Schedule(quint64 handle, QList<Step> steps)
{
    // Delays add up: steps with DelayMs 0, 100, 50 fire at 0, 100 and 150 ms.
    int at = 0;
    for (const Step &step : steps) {
        at += step.DelayMs;
        const quint64 id = m_nextPendingId++;
        m_pending.append({id, handle, step});
        // With this as the timer's context, a timer does not fire after the fake is destroyed.
        QTimer::singleShot(at, this, [this, id] {
            // Deliver this step and, first, any earlier one still waiting.
            qsizetype last = -1;
            for (qsizetype i = 0; i < m_pending.size(); ++i) {
                if (m_pending.at(i).Id == id)
                    last = i;
            }
            // The entry is gone when HangUp dropped it or FinishScripts already delivered it.
            if (last < 0)
                return;
            const quint64 handle = m_pending.at(last).Handle;
            QList<Step> due;
            // Takes every waiting step of the same handle up to and including this one, in list
            // order, so a handle's steps arrive in script order. takeAt shifts the list, hence the
            // decrement of last.
            for (qsizetype i = 0; i <= last;) {
                if (m_pending.at(i).Handle == handle) {
                    due.append(m_pending.takeAt(i).What);
                    --last;
                } else {
                    ++i;
                }
            }
            for (const Step &step : std::as_const(due))
                Deliver(handle, step);
        });
    }
}

// Delivers in list order; the timers later find their ids removed and return.
void FakeDialUp::FinishScripts()
{
    while (!m_pending.isEmpty()) {
        const Pending next = m_pending.takeFirst();
        Deliver(next.Handle, next.What);
    }
}

void FakeDialUp::Deliver(quint64 handle, const Step &step)
{
    if (Connection *connection = Find(handle)) {
        connection->Status = {step.State, step.Error};
        // A Disconnected step ends the connection, so ConnectionStatus then fails for it. The
        // signal is still emitted for a handle with no connection.
        if (step.State == DialState::Disconnected)
            RemoveConnection(handle);
    }
    emit DialStateChanged(handle, step.State, step.Error);
}

void FakeDialUp::EmitState(quint64 handle, int state, int error)
{
    // Delivered at once, without a timer; the delay field plays no part here.
    Deliver(handle, {state, error, 0});
}

bool FakeDialUp::Entries(QStringList &names)
{
    Record(QStringLiteral("Entries"));
    // On failure the caller gets an empty list, not the entries.
    names = m_entriesFail ? QStringList() : m_entries;
    return !m_entriesFail;
}

bool FakeDialUp::ActiveConnections(QList<DialConnection> &connections)
{
    Record(QStringLiteral("ActiveConnections"));
    connections = m_activeFail ? QList<DialConnection>() : Connections();
    return !m_activeFail;
}

bool FakeDialUp::ConnectionStatus(quint64 handle, DialStatus &status)
{
    Record(QStringLiteral("ConnectionStatus"), {}, handle);
    const Connection *connection = Find(handle);
    // For an unknown handle, status is left unchanged.
    if (connection == nullptr)
        return false;
    status = connection->Status;
    return true;
}

int FakeDialUp::EntryDialParams(const QString &entry, DialParams &params)
{
    Record(QStringLiteral("EntryDialParams"), entry);
    // A configured error wins over any stored parameters. An entry with neither gets default
    // DialParams and 0.
    if (const auto error = m_paramErrors.constFind(entry); error != m_paramErrors.constEnd())
        return *error;
    params = m_params.value(entry);
    return 0;
}

int FakeDialUp::Dial(const QString &entry, const DialParams &params, quint64 &handle)
{
    Record(QStringLiteral("Dial"), entry, 0, params);
    handle = 0;
    if (m_dialResult != 0) {
        // The failed dial hands back the next handle without advancing the counter, so the next
        // dial gets the same number. No connection or script is created.
        if (m_failedDialGivesHandle) {
            handle = m_nextHandle;
            // The last call in the log is the Dial just recorded, so it gets its handle filled in.
            m_calls.last().Handle = handle;
        }
        return m_dialResult;
    }
    handle = m_nextHandle++;
    m_lastDialHandle = handle;
    m_calls.last().Handle = handle;
    m_connections.append({handle, entry, {DialState::OpeningPort, 0}, m_dialListed});
    // The entry's own script, or the default one. Its steps arrive only later, from the event
    // loop.
    Schedule(handle, m_scripts.value(entry, m_defaultScript));
    return 0;
}

int FakeDialUp::HangUp(quint64 handle)
{
    Record(QStringLiteral("HangUp"), {}, handle);
    // On failure the connection and its pending steps stay.
    if (m_hangUpResult != 0)
        return m_hangUpResult;
    RemoveConnection(handle);
    // Nothing more arrives for a connection that was hung up.
    for (qsizetype i = 0; i < m_pending.size();) {
        if (m_pending.at(i).Handle == handle)
            m_pending.removeAt(i);
        else
            ++i;
    }
    return 0;
}

QString FakeDialUp::ErrorText(int code) const
{
    Record(QStringLiteral("ErrorText"));
    // A code without its own text fills the pattern: code 5 with "Error %1" gives "Error 5".
    return m_errorTexts.value(code, m_defaultErrorText.arg(code));
}

int FakeDialUp::CreateEntry()
{
    Record(QStringLiteral("CreateEntry"));
    return m_createResult;
}

int FakeDialUp::EditEntry(const QString &entry)
{
    Record(QStringLiteral("EditEntry"), entry);
    return m_editResult;
}

bool FakeDialUp::HasEntryEditor() const
{
    Record(QStringLiteral("HasEntryEditor"));
    return m_editor;
}

QString FakeDialUp::ConnectionInterface(quint64 handle) const
{
    // Not logged, unlike the other service calls; an unknown handle gives an empty name.
    return m_interfaces.value(handle);
}

bool FakeDialUp::ConnectedState(quint32 &flags)
{
    Record(QStringLiteral("ConnectedState"));
    // The flags are handed out even when the answer is false.
    flags = m_flags;
    return m_connected;
}
