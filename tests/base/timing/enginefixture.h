/*
 * Builds a test harness around a timing engine. EngineFixture constructs its members in
 * declaration order: a temporary folder, a fake clock, a workspace rooted in that folder with
 * fixed formats, the fake dial-up service, prompter, sound player, shell, desktop helpers, the
 * hooks and finally the engine over all of them. The constructor scripts the dial-up fake, starts
 * the workspace and attaches the hooks, so every engine signal from then on is recorded. Tests
 * move time only through TickMs or TickSeconds, which advance the clock before each engine tick,
 * and edit the workspace's tariff and provider tables directly.
 */
#pragma once

// A timing engine on a started workspace in a temporary folder, with a fake
// clock, the fake dial-up service, a scripted prompter and recording sounds,
// shell and window hooks.

#include "base/core/dateserial.h"
#include "base/core/desktophelpers.h"
#include "base/core/workspace.h"
#include "base/timing/timingengine.h"
#include "support/fakeclock.h"
#include "support/fakedesktop.h"
#include "support/fakedialup.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"

#include <QLocale>
#include <QTemporaryDir>

#include <memory>

// Records what the engine tells its listeners, in order.
class RecordingHooks
{
public:
    // Ordered log of the busy, dial-status and minimise signals; Controls and Lines keep only the
    // latest value sent.
    QStringList Events;
    QStringList Titles;
    QList<SettingsSection> Sections;
    ConnectControls Controls;
    MainDisplayLines Lines;
    int LogChanges = 0;
    int AlarmChecks = 0;
    int SessionsStarted = 0;
    int SessionsEnded = 0;

    // Connections are made without a receiver object, so these lambdas stay connected for the
    // engine's whole life and the hooks must outlive it. In EngineFixture the engine is declared
    // after the hooks, so it is destroyed first.
    void Listen(TimingEngine &engine)
    {
        QObject::connect(&engine, &TimingEngine::BusyAnimationChanged, [this](bool on) {
            Events << (on ? QStringLiteral("busy on") : QStringLiteral("busy off"));
        });
        QObject::connect(&engine, &TimingEngine::ControlsChanged,
                         [this](const ConnectControls &c) { Controls = c; });
        QObject::connect(&engine, &TimingEngine::DialStatusCleared,
                         [this] { Events << QStringLiteral("list clear"); });
        QObject::connect(&engine, &TimingEngine::DialStatusAppended, [this](const QString &line) {
            Events << QStringLiteral("list + ") + line;
        });
        QObject::connect(&engine, &TimingEngine::DialStatusVisibleChanged, [this](bool v) {
            Events << (v ? QStringLiteral("list show") : QStringLiteral("list hide"));
        });
        QObject::connect(&engine, &TimingEngine::MinimiseRequested,
                         [this] { Events << QStringLiteral("minimise"); });
        QObject::connect(&engine, &TimingEngine::SettingsRequested,
                         [this](SettingsSection section) { Sections << section; });
        QObject::connect(&engine, &TimingEngine::TitleChanged,
                         [this](const QString &title) { Titles << title; });
        QObject::connect(&engine, &TimingEngine::DisplayChanged,
                         [this](const MainDisplayLines &lines) { Lines = lines; });
        QObject::connect(&engine, &TimingEngine::LogChanged, [this] { ++LogChanges; });
        QObject::connect(&engine, &TimingEngine::SecondCharged, [this] { ++AlarmChecks; });
        QObject::connect(&engine, &TimingEngine::SessionStarted, [this] { ++SessionsStarted; });
        QObject::connect(&engine, &TimingEngine::SessionEnded, [this] { ++SessionsEnded; });
    }
};

// Fixed formats with no currency symbol, day/month/year dates split by '/', ',' for thousands and
// '.' for decimals, so expected texts do not depend on the machine's settings.
inline SystemFormats PlainFormats()
{
    SystemFormats f;
    f.CurrencySymbol.clear();
    f.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    f.DateSeparator = u'/';
    f.ThousandsSeparator = u',';
    f.DecimalSeparator = u'.';
    return f;
}

inline QDateTime At(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    // A local-time QDateTime; seconds and milliseconds default to zero.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// A tariff: every day, all day, per minute, cost per unit, unless changed.
inline rtariff Tariff(quint16 id, const QString &name, Money unitCost)
{
    rtariff t;
    t.TariffId = id;
    t.TariffName = name;
    t.StartTime = 0;
    // 86399 is 24 * 3600 - 1, the last second of a day, so 0 to 86399 spans the whole day.
    t.EndTime = 86399;
    t.ChargeUnit = 1;
    t.UnitSeconds = 60;
    t.ChargeType = 1;
    t.UnitCost = unitCost;
    t.WhenKind = 1;
    return t;
}

struct EngineFixture
{
    // The initialiser list follows member order: dir and clock exist before work, which needs
    // both, and the engine is made last, after everything it is given.
    explicit EngineFixture(const QDateTime &start = At(2026, 3, 2, 12, 0), quint32 tick = 0)
        : clock(start, tick), work(TestEnvironment(dir.path(), PlainFormats()), clock),
          desktop(player, shell, QStringLiteral("/snd"),
                  DesktopSettings{[] { return true; }, [] { return QString(); },
                                  [] { return QString(); }}),
          engine(std::make_unique<TimingEngine>(work, clock, dialUp, prompts, desktop))
    {
        // A dial goes no further by itself: the test sends its states
        // (EmitState) and lists its connection. Error texts are long, as
        // some services' are.
        dialUp.SetDialScript({});
        dialUp.SetDialListsConnection(false);
        dialUp.SetNextHandle(100);
        dialUp.SetDefaultErrorText(QStringLiteral("Error %1: ") + QString(120, u'x'));
        // The workspace is started before the hooks listen, so nothing it triggers here is
        // recorded.
        work.Start();
        hooks.Listen(*engine);
    }

    // A manual timer on a provider of its own, with no dial-up service.
    void UseManualTimer(const QString &provider = QStringLiteral("LAN"))
    {
        // Both dial-up queries fail, so the engine finds neither active connections nor phone-book
        // entries.
        dialUp.SetActiveConnectionsFail(true);
        dialUp.SetEntriesFail(true);
        if (!engine->ProviderExists(provider))
            engine->AddProvider(provider);
        engine->SelectProvider(provider);
        // The display's provider name is set too, so it matches the engine's selection.
        work.EditDisplay().CurrentProviderName = provider;
    }

    void AddTariff(const rtariff &t)
    {
        TariffTable &table = work.Tariffs();
        // Appends at index Count and then grows Count by one.
        table.Records[table.Count] = t;
        table.Count = quint16(table.Count + 1);
    }

    void TickMs(qint64 ms)
    {
        // The clock moves first, so the tick sees the new time; TickSeconds(3) means three ticks
        // at 1000, 2000 and 3000 ms on.
        clock.AdvanceMs(ms);
        engine->Tick();
    }
    // The only phone-book entry chosen and dialled; the dial gets `handle`.
    void DialEntry(const QString &entry, quint64 handle)
    {
        dialUp.SetEntries({entry});
        dialUp.SetNextHandle(handle);
        // The entry is selected before Connect, so Connect dials that entry.
        engine->SelectDialUpEntry(entry);
        engine->Connect();
    }

    void TickSeconds(int n)
    {
        for (int i = 0; i < n; ++i)
            TickMs(1000);
    }
    // Starts the manual timer now, runs n one-second ticks and stops.
    void RunSession(int seconds)
    {
        // Runs on whatever provider is selected, so it is meant to follow UseManualTimer.
        engine->Connect();
        TickSeconds(seconds);
        engine->Disconnect();
    }

    rprovider &Provider(const QString &name)
    {
        ProviderTable &p = work.Providers();
        for (int i = 0; i < p.Count; ++i) {
            if (p.Records[size_t(i)].ProviderName == name)
                return p.Records[size_t(i)];
        }
        // qFatal aborts the test run, so no reference is returned for an unknown name.
        qFatal("no provider %s", qPrintable(name));
    }
    const rcalllog &LastEntry() const
    {
        // Needs at least one call-log record, since it indexes Count - 1.
        return work.CallLog().Records[size_t(work.CallLog().Count - 1)];
    }
    QStringList SoundsPlayed() const
    {
        QStringList names;
        // Keeps only the last path part, so "/snd/ring.wav" is listed as "ring.wav".
        for (const QString &path : player.Played())
            names << path.section(u'/', -1);
        return names;
    }

    QTemporaryDir dir;
    FakeClock clock;
    Workspace work;
    FakeDialUp dialUp;
    ScriptedPrompter prompts;
    RecordingSoundPlayer player;
    RecordingShell shell;
    DesktopHelpers desktop;
    RecordingHooks hooks;
    // Declared last, so it is destroyed before the hooks, desktop and fakes it uses.
    std::unique_ptr<TimingEngine> engine;
};
