#pragma once

#include "base/dialup/dialupservice.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A dial-up service in memory for tests: the test sets up the phone book, the
// active connections and their states, scripts what a dial goes through, and
// reads back every call the code under test made.
//
//   FakeDialUp dialup;
//   dialup.SetEntries({"Mobile", "DSL"});
//   dialup.SetDialScript({{0}, {3}, {8192}});     // delivered on timers
//   ... code under test calls Dial ...
//   dialup.FinishScripts();                        // or QTRY_ on the states
//   QCOMPARE(dialup.CallNames(), (QStringList{"EntryDialParams", "Dial"}));
//
// Scripted states arrive through DialStateChanged from the event loop (a
// QTimer per step, also for a delay of 0), never inside Dial itself.
class FakeDialUp final : public DialUpService
{
    Q_OBJECT

public:
    struct Step
    {
        int State = 0;
        int Error = 0;
        int DelayMs = 0;
    };

    // One call the code under test made.
    struct Call
    {
        QString Name; // the interface function's name, e.g. "Dial"
        QString Entry;
        quint64 Handle = 0;
        DialParams Params;
    };

    explicit FakeDialUp(QObject *parent = nullptr);

    // --- phone book
    void SetEntries(const QStringList &names);
    void AddEntry(const QString &name, const DialParams &params = {});
    void RemoveEntry(const QString &name);
    void SetDialParams(const QString &entry, const DialParams &params);
    // EntryDialParams of this entry fails with `code`.
    void SetDialParamsError(const QString &entry, int code);
    // Entries() fails (answers false) while set.
    void SetEntriesFail(bool fail) { m_entriesFail = fail; }

    // --- connections
    // A connection made outside the program, under `handle` or, for 0, the
    // next free one; returns its handle.
    quint64 AddConnection(const QString &entry, DialStatus status = {DialState::Connected, 0},
                          quint64 handle = 0);
    void SetStatus(quint64 handle, int state, int error = 0);
    // Whether ActiveConnections lists the connection; one not listed still
    // answers ConnectionStatus (the backends keep a connection's end a while).
    void SetListed(quint64 handle, bool listed);
    // The network interface ConnectionInterface names for a connection.
    void SetInterface(quint64 handle, const QString &name) { m_interfaces.insert(handle, name); }
    void RemoveConnection(quint64 handle);
    void RemoveAllConnections();
    // ActiveConnections() fails (answers false, as with no service) while set.
    void SetActiveConnectionsFail(bool fail) { m_activeFail = fail; }
    QList<DialConnection> Connections() const;

    // --- dialling
    // What every dial goes through, unless its entry has its own script.
    void SetDialScript(const QList<Step> &steps) { m_defaultScript = steps; }
    void SetDialScript(const QString &entry, const QList<Step> &steps);
    // Dial answers `code` at once (0: dial normally); with `givesHandle` the
    // failed dial still hands back a handle, to be hung up.
    void SetDialResult(int code, bool givesHandle = false)
    {
        m_dialResult = code;
        m_failedDialGivesHandle = givesHandle;
    }
    // The handle the next dial or connection gets.
    void SetNextHandle(quint64 handle) { m_nextHandle = handle; }
    quint64 NextHandle() const { return m_nextHandle; }
    // Whether a dial is listed by ActiveConnections (default true).
    void SetDialListsConnection(bool listed) { m_dialListed = listed; }
    // Delivers every step still waiting, at once and in order.
    void FinishScripts();
    bool ScriptsRunning() const { return !m_pending.isEmpty(); }
    // Sends one state change of a dial (or any handle) right now.
    void EmitState(quint64 handle, int state, int error = 0);
    quint64 LastDialHandle() const { return m_lastDialHandle; }

    // --- hanging up, errors, editors, connected state, the service itself
    void SetHangUpResult(int code) { m_hangUpResult = code; }
    void SetErrorText(int code, const QString &text) { m_errorTexts.insert(code, text); }
    // The text of a code without its own, "%1" standing for the code.
    void SetDefaultErrorText(const QString &pattern) { m_defaultErrorText = pattern; }
    // False: the service has not answered yet (a daemon still starting).
    void SetSettled(bool settled) { m_settled = settled; }
    // The service's picture changed (as NetworkManager's signals tell it).
    void Announce() { Q_EMIT Changed(); }
    void SetEntryEditor(bool available, int createResult = 0, int editResult = 0);
    void SetConnectedState(bool connected, quint32 flags);

    // --- what was called
    const QList<Call> &Calls() const { return m_calls; }
    QStringList CallNames() const;
    int CountOf(const QString &name) const;
    // The entries dialled and the handles hung up, in order.
    QStringList DialledEntries() const;
    QList<quint64> HungUpHandles() const;
    void ClearCalls() { m_calls.clear(); }

    // DialUpService
    bool Entries(QStringList &names) override;
    bool ActiveConnections(QList<DialConnection> &connections) override;
    bool ConnectionStatus(quint64 handle, DialStatus &status) override;
    int EntryDialParams(const QString &entry, DialParams &params) override;
    int Dial(const QString &entry, const DialParams &params, quint64 &handle) override;
    int HangUp(quint64 handle) override;
    QString ErrorText(int code) const override;
    int CreateEntry() override;
    int EditEntry(const QString &entry) override;
    bool HasEntryEditor() const override;
    bool ConnectedState(quint32 &flags) override;
    QString ConnectionInterface(quint64 handle) const override;
    bool Settled() const override { return m_settled; }

private:
    struct Connection
    {
        quint64 Handle = 0;
        QString Entry;
        DialStatus Status;
        bool Listed = true;
    };
    struct Pending
    {
        quint64 Id = 0;
        quint64 Handle = 0;
        Step What;
    };

    void Record(const QString &name, const QString &entry = {}, quint64 handle = 0,
                const DialParams &params = {}) const;
    Connection *Find(quint64 handle);
    void Schedule(quint64 handle, QList<Step> steps);
    void Deliver(quint64 handle, const Step &step);

    QStringList m_entries;
    QHash<QString, DialParams> m_params;
    QHash<QString, int> m_paramErrors;
    QHash<QString, QList<Step>> m_scripts;
    QList<Step> m_defaultScript = {{DialState::DeviceConnected, 0, 0},
                                   {DialState::Connected, 0, 0}};
    QList<Connection> m_connections;
    QList<Pending> m_pending; // steps not delivered yet, in delivery order
    quint64 m_nextPendingId = 1;
    quint64 m_nextHandle = 1;
    quint64 m_lastDialHandle = 0;
    int m_dialResult = 0;
    bool m_failedDialGivesHandle = false;
    int m_hangUpResult = 0;
    bool m_dialListed = true;
    bool m_entriesFail = false;
    bool m_activeFail = false;
    bool m_editor = true;
    int m_createResult = 0;
    int m_editResult = 0;
    bool m_connected = false;
    quint32 m_flags = 0;
    QHash<int, QString> m_errorTexts;
    QString m_defaultErrorText = QStringLiteral("Error %1");
    QHash<quint64, QString> m_interfaces;
    bool m_settled = true;
    mutable QList<Call> m_calls;
};
