#pragma once

#include "base/nettools/echoprobe.h"
#include "base/nettools/echoresults.h"

#include <QObject>
#include <QString>

#include <functional>

// Ping and trace route differ only in their parameters and words.
enum class EchoRunKind
{
    Ping,
    Trace,
};

// How a run ended (or that it still goes on).
enum class EchoRunOutcome
{
    Idle, // no run yet
    Running,
    NotFound,    // the name lookup failed
    UnknownHost, // the address could not be confirmed
    TargetAnswered,
    LimitReached,
    Failed, // a request got no usable reply
    Cancelled,
};

struct EchoRunParameters
{
    EchoRunKind Kind = EchoRunKind::Ping;
    int Size = 56; // echo data bytes
    int TimeoutSeconds = 10;
    // The probe limit, read at each reply (the ping's field may change).
    std::function<int()> Limit;
    // A hop whose request times out is listed as a silent row ("*") and the
    // run goes on to the next hop, instead of ending there.
    bool KeepGoing = false;
};

// What Begin did with the typed address.
struct EchoRunStart
{
    QString Host;         // the host part the address field now shows
    bool Started = false; // false: nothing left to probe ("Please fill in...")
};

// One ping or trace route: resolve the typed address, then send echo
// requests with time-to-live 1, 2, 3, ... one at a time, listing who answered
// each, until the target answers, the limit is reached, a request gets no
// usable reply or the user cancels. Rows go into a table owned by the
// workspace, so they outlive the window.
class EchoProbeRun : public QObject
{
    Q_OBJECT

public:
    EchoProbeRun(EchoProbe &probe, EchoResultTable &results, QObject *parent = nullptr);

    // Starts a fresh run (a run still going is abandoned: its outstanding
    // request is forgotten and its rows cleared).
    EchoRunStart Begin(const QString &typedAddress, const EchoRunParameters &parameters);
    // Ends the run at once: whatever the probe still waits for is forgotten.
    void Cancel();

    EchoRunOutcome Outcome() const { return m_outcome; }
    bool IsRunning() const { return m_outcome == EchoRunOutcome::Running; }
    const QString &Prompt() const { return m_prompt; }
    const EchoResultTable &Results() const { return m_results; }
    // The status of the request that ended a Failed run.
    EchoStatus FailureStatus() const { return m_failure; }

    // The words of a kind.
    static QString StartText(EchoRunKind kind);
    static QString ResolvedText(EchoRunKind kind, const QString &address);
    static QString CancelledText(EchoRunKind kind);
    static QString FailureText(EchoRunKind kind, const QString &address, const QString &status);
    static QString TargetAnsweredText(EchoRunKind kind);
    static QString LimitText(EchoRunKind kind);
    static QString NotFoundText(const QString &name, int error);
    static QString UnknownHostText(const QString &address);
    static QString EmptyAddressText();
    static QString InitialPrompt(EchoRunKind kind);
    // The address column of a hop that did not answer.
    static QString SilentHopText();
    // The trace's fixed probe limit.
    static constexpr int TraceHopLimit = 64;

Q_SIGNALS:
    void PromptChanged(const QString &text);
    // Rows were added or a row's host name arrived.
    void RowsChanged();
    // Start and stop of the busy animation.
    void BusyChanged(bool busy);
    void Finished(EchoRunOutcome outcome);

private:
    void NameLookedUp(int error, const QString &address);
    void AddressConfirmed(int error);
    void EchoReplied(const EchoReply &reply);
    void HostNameFound(const QString &name);
    void NextOrEnd();
    void AddRow(const EchoResultRow &row);
    void DisplayText(const QString &text);
    void SetPrompt(const QString &text);
    void SetBusy(bool busy);
    void End(EchoRunOutcome outcome, const QString &text);
    int Limit() const;

    EchoProbe &m_probe;
    EchoResultTable &m_results;
    EchoRunParameters m_parameters;
    EchoRunOutcome m_outcome = EchoRunOutcome::Idle;
    EchoStatus m_failure = EchoStatus::Success;
    QString m_typed;
    QString m_target;
    QString m_prompt;
    bool m_busy = false;
    int m_pendingRow = -1;   // row waiting for its host name
    QHostAddress m_lastFrom; // replying address of the last reply
    bool m_naming = false;   // waiting for a reverse lookup
};
