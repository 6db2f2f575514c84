#include "base/timing/timingengine.h"

#include "base/core/desktophelpers.h"
#include "base/core/formats.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/dialup/dialupservice.h"
#include "base/platform/clock.h"
#include "base/timing/providerbook.h"
#include "base/timing/timingtexts.h"
#include "base/timing/userrules.h"

namespace {

// Error texts of the dial-up service are cut to this many characters.
constexpr int ErrorTextLength = 100;
// Settings window section of the users.
constexpr int UsersSection = 5;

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
}

TimingEngine::~TimingEngine() = default;

void TimingEngine::SetHooks(TimingHooks *hooks)
{
    m_hooks = hooks ? hooks : &m_silentHooks;
}

template <typename Change> void TimingEngine::ChangeControls(Change change)
{
    ConnectControls next = m_controls;
    change(next);
    if (next == m_controls)
        return;
    m_controls = next;
    Hooks().ConnectControlsChanged(m_controls);
}

void TimingEngine::SetCallLogCaptions(bool dialMode, ConnectControls &c) const
{
    c.ConnectCaption = dialMode ? TimingTexts::ConnectCaption() : TimingTexts::StartTimerCaption();
    c.DisconnectCaption =
        dialMode ? TimingTexts::DisconnectCaption() : TimingTexts::StopTimerCaption();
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
    m_costing.MarkTick();
    if (!m_costing.SessionActive()) {
        m_costing.ApplyTariff();
    } else {
        m_costing.ApplyTariff();
        m_costing.CountElapsed();
        if (m_costing.State().FirstTick)
            RunOnConnectActions();
        const SecondResult second = m_costing.ChargeSecond();
        if (second.MidnightSplit) {
            HandleLogWrite(second.SplitWrite);
            Hooks().LogChanged();
        }
        UpdateStatistics();
        RefreshTitle();
        m_costing.FinishFirstTick();
        Hooks().CheckAlarms();
    }
    m_costing.UpdateTariffTexts();
    UpdateDisplay();

    m_inTick = false;
}

// ---------------------------------------------------------------------------
// Connection monitor

void TimingEngine::EnumerateDialUpEntries()
{
    QStringList names;
    if (!m_dialUp.Entries(names) || names.isEmpty())
        return;
    bool added = false;
    for (const QString &name : std::as_const(names)) {
        if (!ProviderExists(name))
            added = AddProvider(name) || added;
        if (name == m_work.Display.CurrentProviderName)
            m_dialMode = true;
    }
    // Adding makes the new provider the current one; the provider in use
    // (the entry just chosen, the one being dialled or timed) stays current
    // when it has a record.
    if (added)
        SelectProvider(m_work.Display.CurrentProviderName);
}

bool TimingEngine::ShowDialUpMenu()
{
    if (m_costing.SessionActive())
        return false;
    QStringList names;
    if (m_dialUp.Entries(names) && !names.isEmpty())
        m_menuItems = names;
    return true;
}

void TimingEngine::SelectDialUpEntry(const QString &entry)
{
    if (m_costing.SessionActive())
        return;
    m_dialMode = true;
    ChangeControls([this](ConnectControls &c) {
        c.ArrowVisible = true;
        SetCallLogCaptions(true, c);
    });
    m_work.Display.CurrentProviderName = entry;
    if (!ProviderExists(entry))
        AddProvider(entry);
    SelectProvider(entry);
    UpdateStatistics();
    UpdateDisplay();
}

void TimingEngine::PollConnection()
{
    DisplayTexts &d = m_work.Display;
    if (d.CurrentProviderName == TimingTexts::None()) {
        if (!m_work.NoAccountsShown) {
            m_work.NoAccountsShown = true;
            m_prompts.ShowNotice(Prompter::Information, TimingTexts::NoAccounts(),
                                 TimingTexts::NoAccountsTopic());
        }
        // A computer on a network or a proxy needs no dial-up entry: the
        // pseudo-provider lets the manual timer work from the first run on.
        const QString kind = ConnectionKind();
        if (!m_costing.SessionActive() &&
            (kind == TimingTexts::KindLan() || kind == TimingTexts::KindProxy())) {
            ChangeControls([](ConnectControls &c) { c.CommandsAvailable = true; });
            UsePseudoProvider(kind == TimingTexts::KindLan());
            return;
        }
        m_dialMode = false;
        ChangeControls([](ConnectControls &c) {
            c.CommandsAvailable = false;
            c.ArrowVisible = false;
        });
        return;
    }
    // A provider is there: the commands follow the online state again.
    ChangeControls([](ConnectControls &c) { c.CommandsAvailable = true; });

    QList<DialConnection> connections;
    if (!m_dialUp.ActiveConnections(connections)) {
        d.StatusText = TimingTexts::UsesPrefix() + ConnectionKind();
        m_dialMode = false;
        ChangeControls([this](ConnectControls &c) {
            c.ArrowVisible = false;
            c.ArrowEnabled = false;
            c.SmallButtonsEnabled = false;
            SetCallLogCaptions(false, c);
        });
        return;
    }

    if (connections.isEmpty()) {
        const QString kind = ConnectionKind();
        if (m_costing.SessionActive())
            return;
        if (kind == TimingTexts::KindModem()) {
            m_dialMode = true;
            ChangeControls([this](ConnectControls &c) {
                c.ArrowVisible = true;
                c.ArrowEnabled = true;
                c.SmallButtonsEnabled = true;
                SetCallLogCaptions(true, c);
            });
            d.StatusText = TimingTexts::NotConnectedModem();
        } else if (kind == TimingTexts::KindLan() || kind == TimingTexts::KindProxy()) {
            UsePseudoProvider(kind == TimingTexts::KindLan());
        }
        return;
    }

    // Only the first connection is watched.
    const DialConnection &first = connections.first();
    m_dialMode = true;
    m_connectionHandle = first.Handle;
    d.CurrentProviderName = first.EntryName;
    SelectProvider(d.CurrentProviderName);
    UpdateStatistics();
    DialStatus status;
    if (!m_dialUp.ConnectionStatus(first.Handle, status))
        status = DialStatus();

    if (!m_dialling && d.StatusText != TimingTexts::Connecting()) {
        m_desktop.PlayEventSound(SoundConnecting);
        d.StatusText = TimingTexts::Connecting();
    }
    if (status.State == DialState::DeviceConnected && status.Error == 0) {
        if (!m_dialling)
            d.StatusText = TimingTexts::DeviceConnected();
        StartSession();
        SetConnectButtons(true);
    } else if (status.State == DialState::Connected) {
        if (!m_dialling && d.StatusText != TimingTexts::ConnectedLower()) {
            m_desktop.PlayEventSound(SoundConnected);
            d.StatusText = TimingTexts::ConnectedLower();
        }
        StartSession();
        SetConnectButtons(true);
    } else if (status.State == DialState::Disconnected) {
        if (!m_dialling && d.StatusText != TimingTexts::DisconnectedLower()) {
            m_desktop.PlayEventSound(SoundDisconnected);
            d.StatusText = TimingTexts::DisconnectedLower();
        }
        EndSession();
        SetConnectButtons(false);
    }
    const bool idle = !m_costing.SessionActive();
    ChangeControls([this, idle](ConnectControls &c) {
        if (idle) {
            c.ArrowVisible = true;
            c.ArrowEnabled = true;
        }
        c.SmallButtonsEnabled = true;
        SetCallLogCaptions(true, c);
    });
}

void TimingEngine::UsePseudoProvider(bool lan)
{
    DisplayTexts &d = m_work.Display;
    m_dialMode = false;
    m_connectionHandle = 0;
    ChangeControls([this](ConnectControls &c) {
        c.ArrowVisible = false;
        c.ArrowEnabled = false;
        c.SmallButtonsEnabled = true;
        SetCallLogCaptions(false, c);
    });
    d.StatusText = lan ? TimingTexts::ViaNetwork() : TimingTexts::ViaProxy();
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
    Hooks().StartBusyAnimation();
    if (m_dialMode)
        Dial();
    else
        StartSession();
    if (m_refused) {
        // Nothing was started: leave the commands offline.
        Hooks().StopBusyAnimation();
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
    const QString entry = m_work.Display.CurrentProviderName;
    Hooks().DialStatusCleared();
    Hooks().DialStatusAppended(TimingTexts::AttemptingConnection(entry));
    Hooks().DialStatusVisible(true);

    DialParams params;
    const int paramsError = m_dialUp.EntryDialParams(entry, params);
    if (paramsError != 0) {
        m_prompts.ShowNotice(Prompter::Error,
                             m_dialUp.ErrorText(paramsError).left(ErrorTextLength));
        return;
    }
    Hooks().BusyCursor(true);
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
    Hooks().BusyCursor(false);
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
    Hooks().DialStatusAppended(StateText(state, error));
    m_work.Display.StatusText = error != 0 ? TimingTexts::NotConnected() : StateText(state, 0);
    if (state == DialState::DeviceConnected && error == 0) {
        StartSession();
    } else if (state == DialState::Connected) {
        Hooks().DialStatusVisible(false);
        StartSession();
        m_desktop.PlayEventSound(SoundConnected);
    } else if (state == DialState::Disconnected) {
        EndSession();
    } else if (state == DialState::PortOpened) {
        m_desktop.PlayEventSound(SoundConnecting);
    }
}

void TimingEngine::Disconnect()
{
    Hooks().StopBusyAnimation();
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
    Hooks().DialStatusVisible(false);
    EndSession();
    SetConnectButtons(false);
}

void TimingEngine::SetConnectButtons(bool online)
{
    ChangeControls([online](ConnectControls &c) { c.Online = online; });
}

QString TimingEngine::ConnectionKind()
{
    QString kind = TimingTexts::KindUnknown();
    quint32 flags = 0;
    if (!m_dialUp.ConnectedState(flags))
        return kind;
    if (flags & ConnectionFlag::ServiceInstalled)
        kind = TimingTexts::KindModem();
    if (flags & ConnectionFlag::Modem)
        kind = TimingTexts::KindModem();
    if (flags & ConnectionFlag::Lan)
        kind = TimingTexts::KindLan();
    if (flags & ConnectionFlag::Proxy)
        kind = TimingTexts::KindProxy();
    return kind;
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
    Hooks().DialStatusVisible(false);
    if (s.OnConnectMinimise)
        Hooks().Minimise();
    if (s.OnConnectRunURL)
        m_desktop.OpenDocument(s.OnConnectRunURLString);
    if (s.OnConnectRunApplication)
        m_desktop.RunCommandLine(
            OnConnectCommandLine(s.OnConnectRunAppString, s.OnConnectRunAppParamsString));
    Hooks().StopBusyAnimation();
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
    return ::UserMayConnect(m_work.Users(), FindUserByName(m_work.CurrentUserName),
                            DisplayFormats::SecondsOfDay(m_clock.Now()), m_work.CurrentUserIsAdmin);
}

void TimingEngine::RefuseConnection()
{
    m_refused = true;
    m_desktop.PlayEventSound(SoundProblem);
    const int answer =
        m_prompts.AskYesNo(Prompter::Confirmation, TimingTexts::NotPossibleToConnect(),
                           TimingTexts::NotPossibleToConnectTopic());
    if (answer == Prompter::Yes)
        Hooks().OpenSettingsAt(UsersSection);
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
    SelectProvider(m_work.Display.CurrentProviderName);
    // A session always belongs to a provider record in use.
    if (providers.Count == 0)
        AddProvider(m_work.Display.CurrentProviderName);
    if (providers.Current >= providers.Count)
        providers.Current = 0;
    m_costing.Begin();
}

void TimingEngine::EndSession()
{
    if (!m_costing.SessionActive())
        return;
    HandleLogWrite(m_costing.End());
    Hooks().LogChanged();
    if (!m_saveOnSessionEnd)
        return;
    // Each failure is reported through Workspace::SaveFailed.
    m_work.SaveProviders();
    m_work.SaveCallLog();
    m_work.SaveUsers();
    m_work.SaveSettings();
}

void TimingEngine::WriteLogEntry()
{
    HandleLogWrite(m_costing.WriteLogEntry());
}

void TimingEngine::HandleLogWrite(LogWrite written)
{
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
    EnumerateDialUpEntries();
    const int current = providers.Current < providers.Count ? providers.Current : 0;
    const DisplayFormats &formats = m_work.Formats();
    FillProviderTexts(m_work.Display, providers.Records[size_t(current)], formats);
    const SessionState &s = m_costing.State();
    FillSessionTexts(m_work.Display, s.CallSeconds, s.CallCost, formats);
}

void TimingEngine::UpdateDisplay()
{
    m_lines = ComposeMainDisplay(m_work.Display);
    Hooks().DisplayChanged(m_lines);
}

void TimingEngine::UpdateClockText()
{
    m_work.Display.ClockText = m_work.Formats().FormatDateTime(ClockPattern, m_clock.Now());
}

void TimingEngine::RefreshTitle()
{
    m_title = SessionTitle(m_work.Display, m_work.Settings().ShowConnectionTimeOnTitle);
    Hooks().TitleChanged(m_title);
}
