#pragma once

#include "base/timing/sessioncosting.h"
#include "base/timing/statisticstexts.h"
#include "base/timing/timinghooks.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Clock;
class DesktopHelpers;
class DialUpService;
class Prompter;
class Workspace;

// The Internet timer: watches the dial-up connections, dials and hangs up,
// times and prices every session against the tariff in force, keeps the
// provider totals and the call log, and fills the display texts. Everything
// runs on the user-interface thread; the window calls Tick every second and
// forwards its commands; the engine reaches the window only through
// TimingHooks.
class TimingEngine : public QObject
{
    Q_OBJECT

public:
    TimingEngine(Workspace &work, Clock &clock, DialUpService &dialUp, Prompter &prompts,
                 DesktopHelpers &desktop, QObject *parent = nullptr);
    ~TimingEngine() override;

    // The window's side; null restores the silent default.
    void SetHooks(TimingHooks *hooks);
    // Whether EndSession writes the data files and the settings (on by
    // default; tollbeam-cli turns it off for a dry run).
    void SetSaveOnSessionEnd(bool save) { m_saveOnSessionEnd = save; }

    // State.
    const SessionState &Session() const { return m_costing.State(); }
    bool SessionActive() const { return m_costing.SessionActive(); }
    bool DialMode() const { return m_dialMode; }
    bool Dialling() const { return m_dialling; }
    quint64 ConnectionHandle() const { return m_connectionHandle; }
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

    // Connection monitor.
    void EnumerateDialUpEntries();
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
    QString ConnectionKind();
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
    void UpdateClockText();
    void RefreshTitle();

private:
    void OnDialStateChanged(quint64 handle, int state, int error);
    void RefuseConnection();
    // "via Network" or "via Proxy" on the provider "LAN" or "Proxy".
    void UsePseudoProvider(bool lan);
    void HandleLogWrite(LogWrite written);
    template <typename Change> void ChangeControls(Change change);
    void SetCallLogCaptions(bool dialMode, ConnectControls &c) const;
    TimingHooks &Hooks() const { return *m_hooks; }

    Workspace &m_work;
    Clock &m_clock;
    DialUpService &m_dialUp;
    Prompter &m_prompts;
    DesktopHelpers &m_desktop;
    TimingHooks m_silentHooks;
    TimingHooks *m_hooks = &m_silentHooks;

    SessionCosting m_costing;
    bool m_dialMode = false;
    bool m_dialling = false;
    quint64 m_connectionHandle = 0;
    quint64 m_dialHandle = 0;
    ConnectControls m_controls;
    MainDisplayLines m_lines;
    QString m_title;
    QStringList m_menuItems;
    bool m_saveOnSessionEnd = true;
    bool m_logFullWarned = false;
    bool m_refused = false;
    bool m_inTick = false;
};
