#include "base/timing/timingengine.h"

#include "base/calllog/usagestore.h"
#include "base/core/desktophelpers.h"
#include "base/core/formats.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/dialup/dialupservice.h"
#include "base/platform/clock.h"
#include "base/timing/providerbook.h"
#include "base/timing/sessionjournal.h"
#include "base/timing/sessionusage.h"
#include "base/timing/ticksource.h"
#include "base/timing/timingtexts.h"
#include "base/timing/userrules.h"

namespace {

// Error texts of the dial-up service are cut to this many characters.
constexpr int ErrorTextLength = 100;

// The on-connect program and its parameters as one command line; a program
// path with blanks is quoted so it stays one word.
QString OnConnectCommandLine(const QString &program, const QString &parameters)
{
    QString path = program.trimmed();
    if (path.contains(u' ') && !path.startsWith(u'"'))
        path = u'"' + path + u'"';
    return path + u' ' + parameters;
}

} // namespace

TimingEngine::TimingEngine(Workspace &work, Clock &clock, DialUpService &dialUp, Prompter &prompts,
                           DesktopHelpers &desktop, QObject *parent)
    : QObject(parent), m_work(work), m_clock(clock), m_dialUp(dialUp), m_prompts(prompts),
      m_desktop(desktop), m_costing(work, clock)
{
    connect(&m_dialUp, &DialUpService::DialStateChanged, this, &TimingEngine::OnDialStateChanged);
    connect(&m_dialUp, &DialUpService::Changed, this, &TimingEngine::OnServiceChanged);
    // The shown totals follow the provider records wherever they changed.
    connect(&m_work, &Workspace::TableChanged, this, [this](DataFileId id) {
        if (id == DataFileId::Providers)
            RefreshStatistics();
    });
}

TimingEngine::~TimingEngine() = default;

template <typename Change> void TimingEngine::ChangeControls(Change change)
{
    ConnectControls next = m_controls;
    change(next);
    if (next == m_controls)
        return;
    m_controls = next;
    Q_EMIT ControlsChanged(m_controls);
}

void TimingEngine::SetStatus(ConnectionStatus status)
{
    m_status = status;
    m_work.EditDisplay().StatusText = StatusText(status);
}

// ---------------------------------------------------------------------------
// The tick

void TimingEngine::Tick()
{
    if (m_inTick)
        return;
    m_inTick = true;

    UpdateClockText();
    if (!m_costing.SessionActive())
        PollConnection();
    else
        WatchSession();
    m_costing.MarkTick();
    if (!m_costing.SessionActive()) {
        m_costing.ApplyTariff();
    } else {
        m_costing.ApplyTariff();
        m_costing.CountElapsed();
        if (m_costing.State().FirstTick)
            RunOnConnectActions();
        const bool first = m_costing.State().FirstTick;
        if (m_usage) {
            // A dialled line's interface may be known only after the session
            // began (NetworkManager names its device a moment later).
            if (m_dialMode && m_usage->Running() && !m_usage->HasConnectionInterface())
                m_usage->SetConnectionInterface(m_dialUp.ConnectionInterface(m_connectionHandle));
            m_usage->Sample();
        }
        const SecondResult second = m_costing.ChargeSecond();
        if (second.MidnightSplit) {
            HandleLogWrite(second.SplitWrite);
            // The day that ended is safe on disk before the journal moves on
            // to the new day's entry.
            if (m_keepJournal && m_saveOnSessionEnd)
                m_work.SaveSessionFiles();
            Q_EMIT LogChanged();
        }
        CheckpointSession(first || second.MidnightSplit);
        UpdateStatistics();
        RefreshTitle();
        m_costing.FinishFirstTick();
        Q_EMIT SecondCharged();
    }
    m_costing.UpdateTariffTexts();
    UpdateDisplay();

    m_inTick = false;
    Q_EMIT Ticked();
}

void TimingEngine::StartTicking(TickSource *ticks)
{
    StopTicking();
    if (!ticks) {
        if (!m_ownTicks)
            m_ownTicks = std::make_unique<SecondTimer>();
        ticks = m_ownTicks.get();
    }
    m_ticks = ticks;
    connect(ticks, &TickSource::Ticked, this, &TimingEngine::Tick);
    ticks->Start();
}

void TimingEngine::StopTicking()
{
    if (!m_ticks)
        return;
    m_ticks->Stop();
    disconnect(m_ticks, &TickSource::Ticked, this, &TimingEngine::Tick);
    m_ticks = nullptr;
}

bool TimingEngine::Ticking() const
{
    return m_ticks && m_ticks->IsRunning();
}

// ---------------------------------------------------------------------------
// Connection monitor

void TimingEngine::ListEntries()
{
    QStringList names;
    m_entriesListed = m_dialUp.Entries(names);
    m_entries = m_entriesListed ? names : QStringList();
}

void TimingEngine::EnumerateDialUpEntries()
{
    ListEntries();
    if (m_entries.isEmpty())
        return;
    bool added = false;
    for (const QString &name : std::as_const(m_entries)) {
        if (!ProviderExists(name))
            added = AddProvider(name) || added;
        if (name == m_work.Display().CurrentProviderName)
            m_dialMode = true;
    }
    // Adding makes the new provider the current one; the provider in use
    // (the entry just chosen, the one being dialled or timed) stays current
    // when it has a record.
    if (added)
        SelectProvider(m_work.Display().CurrentProviderName);
}

bool TimingEngine::ShowDialUpMenu()
{
    if (m_costing.SessionActive())
        return false;
    // The user asked: the phone book is read now, and the list kept for the
    // poll is refreshed with it.
    ListEntries();
    if (!m_entries.isEmpty())
        m_menuItems = m_entries;
    return true;
}

void TimingEngine::SelectDialUpEntry(const QString &entry)
{
    if (m_costing.SessionActive())
        return;
    // A full provider table cannot take the entry: say so and keep the
    // provider in use, rather than timing the entry on another's totals.
    if (!ProviderExists(entry) && !AddProvider(entry)) {
        m_prompts.ShowNotice(Prompter::Warning, TimingTexts::ProviderTableFull(entry));
        return;
    }
    m_dialMode = true;
    m_chosenEntry = entry;
    ChangeControls([](ConnectControls &c) {
        c.ArrowVisible = true;
        c.DialCaptions = true;
    });
    m_work.EditDisplay().CurrentProviderName = entry;
    SelectProvider(entry);
    UpdateStatistics();
    UpdateDisplay();
}

void TimingEngine::PollConnection()
{
    if (!m_work.Display().HasProvider()) {
        PollWithoutProvider();
        return;
    }
    // A provider is there: the commands follow the online state again.
    ChangeControls([](ConnectControls &c) { c.CommandsAvailable = true; });

    QList<DialConnection> connections;
    if (!m_dialUp.ActiveConnections(connections)) {
        ShowServiceMissing();
        return;
    }
    if (connections.isEmpty()) {
        PollIdle();
        return;
    }
    // Only the first connection is watched.
    WatchConnection(connections.first());
}

void TimingEngine::NoticeMissingAccounts()
{
    if (m_work.Display().HasProvider() || m_noAccountsShown || !m_dialUp.Settled())
        return;
    m_noAccountsShown = true;
    m_prompts.ShowNotice(Prompter::Information, TimingTexts::NoAccounts(),
                         TimingTexts::NoAccountsTopic());
}

void TimingEngine::OnServiceChanged()
{
    // New or removed entries, or the first answer after start-up: listed at
    // once, whatever else goes on.
    EnumerateDialUpEntries();
    if (m_inTick)
        return;
    if (m_costing.SessionActive()) {
        WatchSession();
        return;
    }
    // A connection made elsewhere: the same as the next second would show,
    // now.
    if (m_work.Providers().Count > 0)
        UpdateStatistics();
    PollConnection();
    UpdateDisplay();
}

void TimingEngine::WatchSession()
{
    if (!m_costing.SessionActive() || !m_dialMode || m_connectionHandle == 0)
        return;
    // A handle the service no longer knows says nothing either way; the
    // backends keep the end of a connection for a while.
    DialStatus status;
    const bool gone = m_dialUp.ConnectionStatus(m_connectionHandle, status) &&
                      status.State == DialState::Disconnected;
    if (gone)
        EndDroppedSession(status.Error);
}

void TimingEngine::EndDroppedSession(int error)
{
    Q_EMIT DialStatusVisibleChanged(false);
    m_desktop.PlayEventSound(SoundDisconnected);
    GoOffline();
    // EndSession says "Not Connected"; a line that dropped says how.
    if (error == 0)
        SetStatus({ConnectionStatus::DisconnectedSeen});
    UpdateDisplay();
    ShowEndReason(error);
}

void TimingEngine::GoOffline()
{
    m_dialling = false;
    EndSession();
    SetConnectButtons(false);
    Q_EMIT BusyAnimationChanged(false);
}

void TimingEngine::ShowEndReason(int error)
{
    if (error != 0)
        m_prompts.ShowNotice(Prompter::Warning, m_dialUp.ErrorText(error).left(ErrorTextLength));
}

void TimingEngine::PollWithoutProvider()
{
    NoticeMissingAccounts();
    // A computer on a network or a proxy needs no dial-up entry: the
    // pseudo-provider lets the manual timer work from the first run on. So
    // does a computer without any dial-up entry once the service has
    // answered, so that the first run is never a dead end.
    const ConnectionKind kind = CurrentConnectionKind();
    if (!m_costing.SessionActive() &&
        (kind == ConnectionKind::Lan || kind == ConnectionKind::Proxy || m_dialUp.Settled())) {
        ChangeControls([](ConnectControls &c) { c.CommandsAvailable = true; });
        UsePseudoProvider(kind != ConnectionKind::Proxy);
        return;
    }
    m_dialMode = false;
    ChangeControls([](ConnectControls &c) {
        c.CommandsAvailable = false;
        c.ArrowVisible = false;
    });
}

void TimingEngine::ShowServiceMissing()
{
    SetStatus({ConnectionStatus::Uses, CurrentConnectionKind(), 0});
    m_dialMode = false;
    ChangeControls([](ConnectControls &c) {
        c.ArrowVisible = false;
        c.ArrowEnabled = false;
        c.SmallButtonsEnabled = false;
        c.DialCaptions = false;
    });
}

void TimingEngine::PollIdle()
{
    // While a dial of this program goes on, the line is the dialled
    // profile's, whatever connectivity the service reports meanwhile.
    if (m_costing.SessionActive() || m_dialling)
        return;
    const ConnectionKind kind = CurrentConnectionKind();
    // A dial-up provider the user chose stays the provider after its line
    // went down; a LAN or proxy beside it does not take its place. Dial
    // mode is only ever for an entry the service lists, so "LAN" and
    // "Proxy" only start the timer.
    // Asked again each second only while the service has not answered yet.
    if (!m_entriesListed)
        ListEntries();
    const bool entry =
        KeepChosenEntry(m_entries) ||
        (kind == ConnectionKind::Modem && m_entries.contains(m_work.Display().CurrentProviderName));
    if (entry) {
        m_dialMode = true;
        ChangeControls([](ConnectControls &c) {
            c.ArrowVisible = true;
            c.ArrowEnabled = true;
            c.SmallButtonsEnabled = true;
            c.DialCaptions = true;
        });
        SetStatus({ConnectionStatus::NotConnectedModem});
    } else if (kind == ConnectionKind::Lan || kind == ConnectionKind::Proxy) {
        UsePseudoProvider(kind == ConnectionKind::Lan);
    }
}

bool TimingEngine::KeepChosenEntry(const QStringList &entries)
{
    if (m_chosenEntry.isEmpty() || !entries.contains(m_chosenEntry))
        return false;
    DisplayTexts &d = m_work.EditDisplay();
    if (d.CurrentProviderName != m_chosenEntry) {
        d.CurrentProviderName = m_chosenEntry;
        SelectProvider(m_chosenEntry);
        UpdateStatistics();
    }
    return true;
}

void TimingEngine::WatchConnection(const DialConnection &connection)
{
    DisplayTexts &d = m_work.EditDisplay();
    m_dialMode = true;
    m_connectionHandle = connection.Handle;
    m_chosenEntry = connection.EntryName;
    d.CurrentProviderName = connection.EntryName;
    SelectProvider(d.CurrentProviderName);
    UpdateStatistics();
    DialStatus status;
    if (!m_dialUp.ConnectionStatus(connection.Handle, status))
        status = DialStatus();

    if (!m_dialling && m_status.What != ConnectionStatus::Connecting) {
        m_desktop.PlayEventSound(SoundConnecting);
        SetStatus({ConnectionStatus::Connecting});
    }
    FollowConnectionState(status);
    const bool idle = !m_costing.SessionActive();
    ChangeControls([idle](ConnectControls &c) {
        if (idle) {
            c.ArrowVisible = true;
            c.ArrowEnabled = true;
        }
        c.SmallButtonsEnabled = true;
        c.DialCaptions = true;
    });
}

void TimingEngine::FollowConnectionState(const DialStatus &status)
{
    // While the engine dials, the dial's own notifications set the status.
    if (status.State == DialState::DeviceConnected && status.Error == 0) {
        if (!m_dialling)
            SetStatus({ConnectionStatus::DeviceConnected});
        StartSession();
        SetConnectButtons(true);
    } else if (status.State == DialState::Connected) {
        if (!m_dialling && m_status.What != ConnectionStatus::ConnectedSeen) {
            m_desktop.PlayEventSound(SoundConnected);
            SetStatus({ConnectionStatus::ConnectedSeen});
        }
        StartSession();
        SetConnectButtons(true);
    } else if (status.State == DialState::Disconnected) {
        if (!m_dialling && m_status.What != ConnectionStatus::DisconnectedSeen) {
            m_desktop.PlayEventSound(SoundDisconnected);
            SetStatus({ConnectionStatus::DisconnectedSeen});
        }
        EndSession();
        SetConnectButtons(false);
    }
}

void TimingEngine::UsePseudoProvider(bool lan)
{
    DisplayTexts &d = m_work.EditDisplay();
    m_dialMode = false;
    m_connectionHandle = 0;
    ChangeControls([](ConnectControls &c) {
        c.ArrowVisible = false;
        c.ArrowEnabled = false;
        c.SmallButtonsEnabled = true;
        c.DialCaptions = false;
    });
    SetStatus({lan ? ConnectionStatus::ViaNetwork : ConnectionStatus::ViaProxy});
    d.CurrentProviderName = lan ? TimingTexts::Lan() : TimingTexts::Proxy();
    if (!ProviderExists(d.CurrentProviderName))
        AddProvider(d.CurrentProviderName);
    SelectProvider(d.CurrentProviderName);
    UpdateStatistics();
}

void TimingEngine::Connect()
{
    if (m_costing.SessionActive())
        return;
    m_refused = false;
    Q_EMIT BusyAnimationChanged(true);
    if (m_dialMode)
        Dial();
    else
        StartSession();
    if (m_refused) {
        // Nothing was started: leave the commands offline.
        Q_EMIT BusyAnimationChanged(false);
        SetConnectButtons(false);
        return;
    }
    SetConnectButtons(true);
}

void TimingEngine::Dial()
{
    if (!m_dialMode)
        return;
    if (!CurrentUserMayConnect()) {
        RefuseConnection();
        return;
    }
    const QString entry = m_work.Display().CurrentProviderName;
    m_chosenEntry = entry;
    Q_EMIT DialStatusCleared();
    Q_EMIT DialStatusAppended(TimingTexts::AttemptingConnection(entry));
    Q_EMIT DialStatusVisibleChanged(true);

    DialParams params;
    const int paramsError = m_dialUp.EntryDialParams(entry, params);
    if (paramsError != 0) {
        m_prompts.ShowNotice(Prompter::Error,
                             m_dialUp.ErrorText(paramsError).left(ErrorTextLength));
        return;
    }
    Q_EMIT BusyCursorChanged(true);
    quint64 handle = 0;
    const int dialError = m_dialUp.Dial(entry, params, handle);
    if (dialError != 0) {
        m_prompts.ShowNotice(Prompter::Error, m_dialUp.ErrorText(dialError).left(ErrorTextLength));
        if (handle != 0)
            m_connectionHandle = handle;
        HangUp();
        m_dialling = false;
    } else {
        m_dialHandle = handle;
        m_connectionHandle = handle;
        m_dialling = true;
    }
    Q_EMIT BusyCursorChanged(false);
}

void TimingEngine::OnDialStateChanged(quint64 handle, int state, int error)
{
    // Only the dial this engine started, while it is going on.
    if (!m_dialling || handle != m_dialHandle)
        return;
    DialNotification(state, error);
    UpdateDisplay();
}

void TimingEngine::DialNotification(int state, int error)
{
    Q_EMIT DialStatusAppended(StateText(state, error));
    if (error != 0)
        SetStatus({ConnectionStatus::NotConnected});
    else
        SetStatus({ConnectionStatus::DialState, ConnectionKind::Unknown, state});
    if (state == DialState::DeviceConnected && error == 0) {
        StartSession();
    } else if (state == DialState::Connected) {
        Q_EMIT DialStatusVisibleChanged(false);
        StartSession();
        m_desktop.PlayEventSound(SoundConnected);
    } else if (state == DialState::Disconnected) {
        // The dial is over, whoever ended it: the commands go offline.
        const bool timed = m_costing.SessionActive();
        GoOffline();
        if (timed)
            ShowEndReason(error);
    } else if (state == DialState::PortOpened) {
        m_desktop.PlayEventSound(SoundConnecting);
    }
}

void TimingEngine::Disconnect()
{
    Q_EMIT BusyAnimationChanged(false);
    HangUp();
    SetConnectButtons(false);
}

void TimingEngine::HangUp()
{
    // Hanging up is asked for and not waited on; a refusal changes nothing
    // here, the session ends anyway.
    if (m_connectionHandle != 0)
        m_dialUp.HangUp(m_connectionHandle);
    m_dialling = false;
    Q_EMIT DialStatusVisibleChanged(false);
    EndSession();
    SetConnectButtons(false);
}

void TimingEngine::SetConnectButtons(bool online)
{
    ChangeControls([online](ConnectControls &c) { c.Online = online; });
}

ConnectionKind TimingEngine::CurrentConnectionKind()
{
    quint32 flags = 0;
    if (!m_dialUp.ConnectedState(flags))
        return ConnectionKind::Unknown;
    // The later flags win: a proxy over a LAN is a proxy.
    if (flags & ConnectionFlag::Proxy)
        return ConnectionKind::Proxy;
    if (flags & ConnectionFlag::Lan)
        return ConnectionKind::Lan;
    if (flags & (ConnectionFlag::Modem | ConnectionFlag::ServiceInstalled))
        return ConnectionKind::Modem;
    return ConnectionKind::Unknown;
}

QString TimingEngine::StateText(int state, int error) const
{
    if (error != 0)
        return u'>' + m_dialUp.ErrorText(error).left(ErrorTextLength);
    return TimingTexts::StateName(state);
}

void TimingEngine::RunOnConnectActions()
{
    const MainSettings &s = m_work.Settings();
    Q_EMIT DialStatusVisibleChanged(false);
    if (s.OnConnectMinimise)
        Q_EMIT MinimiseRequested();
    if (s.OnConnectRunURL)
        m_desktop.OpenDocument(s.OnConnectRunURLString);
    if (s.OnConnectRunApplication)
        m_desktop.RunCommandLine(
            OnConnectCommandLine(s.OnConnectRunAppString, s.OnConnectRunAppParamsString));
    Q_EMIT BusyAnimationChanged(false);
}

bool TimingEngine::SelectProvider(const QString &name)
{
    return ::SelectProvider(m_work.Providers(), name);
}

bool TimingEngine::ProviderExists(const QString &name) const
{
    return ::ProviderExists(m_work.Providers(), name);
}

bool TimingEngine::AddProvider(const QString &name)
{
    return ::AddProvider(m_work.Providers(), name, m_clock.Today());
}

int TimingEngine::FindUserByName(const QString &name) const
{
    return m_work.FindUserByName(name);
}

bool TimingEngine::CurrentUserMayConnect() const
{
    return ::UserMayConnect(m_work.Users(), FindUserByName(m_work.User().Name),
                            DisplayFormats::SecondsOfDay(m_clock.Now()), m_work.User().IsAdmin);
}

void TimingEngine::RefuseConnection()
{
    m_refused = true;
    m_desktop.PlayEventSound(SoundProblem);
    const int answer =
        m_prompts.AskYesNo(Prompter::Confirmation, TimingTexts::NotPossibleToConnect(),
                           TimingTexts::NotPossibleToConnectTopic());
    if (answer == Prompter::Yes)
        Q_EMIT SettingsRequested(SettingsSection::Users);
}

// ---------------------------------------------------------------------------
// Sessions

void TimingEngine::StartSession()
{
    if (m_costing.SessionActive())
        return;
    if (!CurrentUserMayConnect()) {
        HangUp();
        RefuseConnection();
        return;
    }
    ProviderTable &providers = m_work.Providers();
    SelectProvider(m_work.Display().CurrentProviderName);
    // A session always belongs to a provider record in use.
    if (providers.Count == 0)
        AddProvider(m_work.Display().ProviderShown());
    if (providers.Current >= providers.Count)
        providers.Current = 0;
    SetStatus({ConnectionStatus::Connected});
    m_costing.Begin();
    if (m_usage)
        m_usage->Begin(m_dialMode ? m_dialUp.ConnectionInterface(m_connectionHandle) : QString());
    Q_EMIT SessionStarted();
}

void TimingEngine::EndSession()
{
    if (!m_costing.SessionActive())
        return;
    SetStatus({ConnectionStatus::NotConnected});
    if (m_usage)
        m_usage->Sample();
    HandleLogWrite(m_costing.End());
    if (m_usage)
        m_usage->End();
    Q_EMIT LogChanged();
    bool saved = !m_saveOnSessionEnd;
    if (m_saveOnSessionEnd) {
        // Each failure is reported through Workspace::SaveFailed.
        saved = m_work.SaveSessionFiles().Ok;
        m_work.SaveSettings();
    }
    // The journal goes only once the entry is on disk: a program killed
    // before that finds the session in the journal at its next start, and
    // one killed after the log was saved finds the entry there and only
    // drops the journal (recovery never logs a session twice).
    if (m_keepJournal && m_work.HoldsFolder() && saved)
        RemoveSessionJournal(m_work.Paths().DataDir);
    Q_EMIT SessionEnded();
}

void TimingEngine::WriteLogEntry()
{
    HandleLogWrite(m_costing.WriteLogEntry());
}

void TimingEngine::CheckpointSession(bool now)
{
    if (!m_keepJournal || !m_costing.SessionActive())
        return;
    const SessionState &s = m_costing.State();
    const bool due =
        now || s.Tariff.TariffIndex != m_journalTariff || s.CallMs - m_journalAtMs >= CheckpointMs;
    if (!due || !m_work.HoldsFolder())
        return;
    m_journalAtMs = s.CallMs;
    m_journalTariff = s.Tariff.TariffIndex;
    const TariffTable &tariffs = m_work.Tariffs();
    JournalState j;
    j.SegmentStart = s.SegmentStart;
    j.SegmentSeconds = s.SegmentSeconds;
    j.SegmentCost = s.SegmentCost;
    j.CallSeconds = s.CallSeconds;
    j.CallCost = s.CallCost;
    j.Provider = m_work.Providers().Records[s.SessionProvider].ProviderName;
    j.User = m_work.User().Name;
    j.TariffId =
        s.Tariff.TariffIndex < tariffs.Count ? tariffs.Records[s.Tariff.TariffIndex].TariffId : -1;
    j.Checkpoint = m_clock.Now();
    if (m_usage)
        j.Bytes = m_usage->CurrentSegment();
    // A journal that cannot be written costs at most the session's log entry
    // after a kill; the data files' own saves report the folder's trouble.
    WriteSessionJournal(m_work.Paths().DataDir, j);
}

QString TimingEngine::SessionProviderName() const
{
    return ProviderNameAt(m_work.Providers(), Session().SessionProvider);
}

void TimingEngine::HandleLogWrite(LogWrite written)
{
    Q_EMIT LogEntryWritten(written);
    if (m_usage && m_usage->Running()) {
        const ByteCounters bytes = m_usage->TakeSegment();
        const CallLogTable &log = m_work.CallLog();
        if (written != LogWrite::LogFull && m_saveOnSessionEnd && log.Count > 0) {
            const rcalllog &entry = log.Records[size_t(log.Count - 1)];
            m_work.RecordUsage({entry.StartStamp,
                                ProviderNameAt(m_work.Providers(), entry.LogProvider),
                                entry.LogUser, bytes});
        }
    }
    if (written != LogWrite::LogFull || m_logFullWarned)
        return;
    m_logFullWarned = true;
    m_prompts.ShowNotice(Prompter::Warning, TimingTexts::CallLogFull());
}

// ---------------------------------------------------------------------------
// Statistics and display

void TimingEngine::UpdateStatistics()
{
    const ProviderTable &providers = m_work.Providers();
    if (providers.Count == 0)
        return;
    const int current = providers.Current < providers.Count ? providers.Current : 0;
    const DisplayFormats &formats = m_work.Formats();
    FillProviderTexts(m_work.EditDisplay(), providers.Records[size_t(current)], formats);
    const SessionState &s = m_costing.State();
    FillSessionTexts(m_work.EditDisplay(), s.CallSeconds, s.CallCost, formats);
}

void TimingEngine::UpdateDisplay()
{
    m_lines = ComposeMainDisplay(m_work.Display());
    Q_EMIT DisplayChanged(m_lines);
}

void TimingEngine::RefreshStatistics()
{
    UpdateStatistics();
    UpdateDisplay();
}

void TimingEngine::UpdateClockText()
{
    m_work.EditDisplay().ClockText = m_work.Formats().FormatDateTime(ClockPattern, m_clock.Now());
}

void TimingEngine::RefreshTitle()
{
    m_title = SessionTitle(m_work.Display(), m_work.Settings().ShowConnectionTimeOnTitle);
    Q_EMIT TitleChanged(m_title);
}
