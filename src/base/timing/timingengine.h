#pragma once

#include "base/core/settingssection.h"
#include "base/timing/connectcontrols.h"
#include "base/timing/connectionstatus.h"
#include "base/timing/sessioncosting.h"
#include "base/timing/statisticstexts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class Clock;
struct DialConnection;
struct DialStatus;
class DesktopHelpers;
class DialUpService;
class Prompter;
class SessionUsage;
class TickSource;
class Workspace;

// The Internet timer: watches the dial-up connections, dials and hangs up,
// times and prices every session against the tariff in force, keeps the
// provider totals and the call log, and fills the display texts. Everything
// runs on the user-interface thread. The engine keeps its own second (a real
// one-second timer, or the stepped clock of a simulated session); the
// windows forward their commands, and the engine tells whoever listens
// through its signals (the main window, the tool windows, the alarms,
// tollbeam-cli).
class TimingEngine : public QObject
{
    Q_OBJECT

public:
    TimingEngine(Workspace &work, Clock &clock, DialUpService &dialUp, Prompter &prompts,
                 DesktopHelpers &desktop, QObject *parent = nullptr);
    ~TimingEngine() override;

    // Whether EndSession writes the data files and the settings (on by
    // default; tollbeam-cli turns it off for a dry run).
    void SetSaveOnSessionEnd(bool save) { m_saveOnSessionEnd = save; }
    // Whether a running session is checkpointed to the journal in the data
    // folder (every CheckpointMs of session time, at its first tick, at a
    // tariff change and after a midnight split, when the log is also saved),
    // so a killed run's session is logged at the next start. Off by
    // default; the desktop program turns it on. Only the instance holding
    // the data folder keeps one.
    void SetKeepJournal(bool keep) { m_keepJournal = keep; }
    static constexpr qint64 CheckpointMs = 60000;
    // Counts each session's data volume through `usage` (none: no volume is
    // counted); each log segment's volume is kept in the workspace's usage
    // store when the session's files are saved (SetSaveOnSessionEnd).
    void SetSessionUsage(SessionUsage *usage) { m_usage = usage; }
    SessionUsage *Usage() const { return m_usage; }

    // See SessionCosting::SetChargeGaps.
    void SetChargeGaps(bool charge) { m_costing.SetChargeGaps(charge); }

    // State.
    const SessionState &Session() const { return m_costing.State(); }
    // The name of the session's provider (of the last session when none runs).
    QString SessionProviderName() const;
    bool SessionActive() const { return m_costing.SessionActive(); }
    bool DialMode() const { return m_dialMode; }
    bool Dialling() const { return m_dialling; }
    quint64 ConnectionHandle() const { return m_connectionHandle; }
    const ConnectionStatus &Status() const { return m_status; }
    const ConnectControls &Controls() const { return m_controls; }
    const ChargeMeter &Meter() const { return m_costing.State().Meter; }
    const MainDisplayLines &DisplayLines() const { return m_lines; }
    const QString &Title() const { return m_title; }
    // The entries of the dial-up drop-down, in order (item tag = index + 1).
    const QStringList &DialUpMenuItems() const { return m_menuItems; }

    // One second: the clock line, the poll while idle, the tariff in force,
    // the running session's time, cost, totals, log split and alarms, then
    // the tariff texts and the display. A call made while one runs (from a
    // dialog it opened) is skipped; the next one measures the time anyway.
    void Tick();
    // Runs a Tick at each tick of `ticks`, or of the engine's own
    // one-second timer when none is given, until StopTicking.
    void StartTicking(TickSource *ticks = nullptr);
    void StopTicking();
    bool Ticking() const;

    // Connection monitor. Lists the service's entries again (the engine
    // does so itself whenever the service says they changed) and adds a
    // provider record for each new one.
    void EnumerateDialUpEntries();
    // The notice that there are no dial-up entries, once per run, when there
    // is no provider and the dial-up service has really answered.
    void NoticeMissingAccounts();
    bool NoAccountsNoticeShown() const { return m_noAccountsShown; }
    // The arrow beside the provider name: false while a session runs (the
    // drop-down stays shut); otherwise the items are refreshed when the
    // phone book can be read and the window opens the drop-down.
    bool ShowDialUpMenu();
    void SelectDialUpEntry(const QString &entry);
    void PollConnection();
    void Connect();
    void Dial();
    void DialNotification(int state, int error);
    void Disconnect();
    void HangUp();
    void SetConnectButtons(bool online);
    ConnectionKind CurrentConnectionKind();
    QString StateText(int state, int error) const;
    void RunOnConnectActions();
    bool SelectProvider(const QString &name);
    bool ProviderExists(const QString &name) const;
    bool AddProvider(const QString &name);
    int FindUserByName(const QString &name) const;
    // The signed-in user's connection rule at the current time of day.
    bool CurrentUserMayConnect() const;

    // Tariffs and costing.
    void ApplyTariff() { m_costing.ApplyTariff(); }
    void UpdateTariffTexts() { m_costing.UpdateTariffTexts(); }
    void StartSession();
    void EndSession();
    void WriteLogEntry();

    // Statistics and display.
    void UpdateStatistics();
    void UpdateDisplay();
    // Both, for when the totals or the settings they are shown with changed.
    void RefreshStatistics();
    void UpdateClockText();
    void RefreshTitle();

Q_SIGNALS:
    // The busy animation of the left button bar.
    void BusyAnimationChanged(bool running);
    // The hourglass cursor while a dial is being started.
    void BusyCursorChanged(bool on);
    // The connect controls changed (sent only on a change).
    void ControlsChanged(const ConnectControls &controls);
    // The call-log window's dialling status list.
    void DialStatusCleared();
    void DialStatusAppended(const QString &line);
    void DialStatusVisibleChanged(bool visible);
    // Minimise the application (an on-connect action).
    void MinimiseRequested();
    // Open the settings window at a section.
    void SettingsRequested(SettingsSection section);
    // The application title during a session.
    void TitleChanged(const QString &title);
    // New texts for the status bar, provider panel and clock strip; the
    // workspace's display texts and the engine's state are up to date.
    void DisplayChanged(const MainDisplayLines &lines);
    // A session began to be timed, or ended (its entry is written).
    void SessionStarted();
    void SessionEnded();
    // The call log changed (an entry was written): the call-log view rebuilds.
    void LogChanged();
    // A session's entry was written (as the log's last record), or could not
    // be, the log being full (`written` says which).
    void LogEntryWritten(LogWrite written);
    // Once per second of a session, after its time and cost are up to date:
    // the moment to check the alarms.
    void SecondCharged();
    // A Tick has run (idle or not): the readouts may refresh.
    void Ticked();

private:
    // The steps of one poll.
    void PollWithoutProvider();
    void ShowServiceMissing();
    void PollIdle();
    void WatchConnection(const DialConnection &connection);
    void FollowConnectionState(const DialStatus &status);
    // The dial-up service changed: look again at once.
    void OnServiceChanged();
    void ListEntries();
    // While a dial-up session is timed: ends it when its connection went
    // down, wherever that was decided (another program, the line, the
    // service stopping).
    void WatchSession();
    void EndDroppedSession(int error);
    // The connection is over: the session ends and is logged, the commands
    // go offline.
    void GoOffline();
    // The reason the service gave for a session's end, as a warning.
    void ShowEndReason(int error);
    // Sets the status and the words shown for it.
    void SetStatus(ConnectionStatus status);
    void OnDialStateChanged(quint64 handle, int state, int error);
    void RefuseConnection();
    // "via Network" or "via Proxy" on the provider "LAN" or "Proxy".
    void UsePseudoProvider(bool lan);
    // After a log entry was written (or not, the log being full): warns of a
    // full log once, and keeps the segment's data volume.
    void HandleLogWrite(LogWrite written);
    // Makes the chosen entry the provider again when `entries` (the
    // service's list) still holds it; whether the provider is that entry now.
    bool KeepChosenEntry(const QStringList &entries);
    // Writes the journal when one is due (or `now`).
    void CheckpointSession(bool now);
    template <typename Change> void ChangeControls(Change change);

    Workspace &m_work;
    Clock &m_clock;
    DialUpService &m_dialUp;
    Prompter &m_prompts;
    DesktopHelpers &m_desktop;

    SessionCosting m_costing;
    bool m_dialMode = false;
    bool m_dialling = false;
    // The dial-up entry the user last chose, dialled or was connected with:
    // it stays the provider when the line goes down or the service restarts.
    QString m_chosenEntry;
    quint64 m_connectionHandle = 0;
    quint64 m_dialHandle = 0;
    ConnectControls m_controls;
    ConnectionStatus m_status;
    MainDisplayLines m_lines;
    QString m_title;
    QStringList m_menuItems;
    // The service's entries as last listed (at start and when it said they
    // changed); m_entriesListed is false while it could not be asked.
    QStringList m_entries;
    bool m_entriesListed = false;
    std::unique_ptr<TickSource> m_ownTicks;
    QPointer<TickSource> m_ticks;
    bool m_saveOnSessionEnd = true;
    bool m_keepJournal = false;
    qint64 m_journalAtMs = 0; // CallMs at the last checkpoint
    int m_journalTariff = -1; // the tariff index in force then
    bool m_logFullWarned = false;
    SessionUsage *m_usage = nullptr;
    bool m_refused = false;
    bool m_noAccountsShown = false;
    bool m_inTick = false;
};
