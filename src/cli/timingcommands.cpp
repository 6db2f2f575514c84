/*
 * Implements two commands, tariff-at and simulate. tariff-at parses a typed local moment, loads
 * the tariff table and prints the index and name of the tariff SelectTariff picks. simulate reads
 * its options into SimulateOptions and builds a Workspace on a SteppedClock. It builds a
 * TimingEngine whose dial-up, prompts, sound and shell do nothing, starts the manual timer and
 * drives it with SteppedTicks for the given seconds. It prints cost, seconds, log entries, fired
 * alarms and provider as JSON. Only with --commit does it hold the folder lock, recover a left
 * session and save when the session ends.
 */
#include "cli/commands.h"
#include "cli/sessionrecovery.h"
#include "cli/writelock.h"

#include "base/alarms/alarmfacts.h"
#include "base/alarms/headlessalarms.h"

#include "base/core/desktophelpers.h"
#include "base/core/filewrite.h"
#include "base/core/prompter.h"
#include "base/core/recordjson.h"
#include "base/core/settingskeys.h"
#include "base/core/workspace.h"
#include "base/dialup/dialupservice.h"
#include "base/platform/clock.h"
#include "base/platform/shell.h"
#include "base/platform/soundplayer.h"
#include "base/platform/volumemeter.h"
#include "base/timing/providerbook.h"
#include "base/timing/sessionusage.h"
#include "base/timing/steppedclock.h"
#include "base/timing/tariffselection.h"
#include "base/timing/ticksource.h"
#include "base/timing/timingengine.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>

#include <limits>
#include <optional>

// Commands: tariff-at, simulate.
namespace {

// RefusedStatus is returned when the user may not connect at the start moment. NotLoggedStatus is
// returned when the session ran but an entry could not be written to the call log.
constexpr int RefusedStatus = 3;
constexpr int NotLoggedStatus = 1;

// A local moment as typed: it may be malformed, or name a local time the
// time zone skips (the hour lost when the clocks go forward).
struct TypedMoment
{
    enum Outcome
    {
        Malformed,
        Skipped,
        Found,
    };
    // This starts as Malformed, so every early return in ParseMoment reports malformed text.
    Outcome What = Malformed;
    QDateTime Moment;
};

// "YYYY-MM-DD HH:MM:SS" with optional ".zzz", local time. A local time that
// occurs twice (the hour repeated when the clocks go back) is the later one.
TypedMoment ParseMoment(const QString &text)
{
    TypedMoment result;
    const QString trimmed = text.trimmed();
    // The first blank splits the date from the time. Text without a blank is malformed.
    const qsizetype blank = trimmed.indexOf(u' ');
    if (blank < 0)
        return result;
    const QDate date = QDate::fromString(trimmed.left(blank), QStringLiteral("yyyy-MM-dd"));
    QTime time;
    // The pattern with milliseconds is tried first, and the loop stops at the first that parses.
    for (const char *pattern : {"HH:mm:ss.zzz", "HH:mm:ss"}) {
        time = QTime::fromString(trimmed.mid(blank + 1), QLatin1String(pattern));
        if (time.isValid())
            break;
    }
    if (!date.isValid() || !time.isValid())
        return result;
    // The wall-clock reading as if it were UTC, less each offset in force
    // around it, gives the instants that read so locally; none means the
    // time zone skips that reading.
    const QDateTime wall(date, time, Qt::UTC);
    // The result stays Skipped unless one of the two candidate instants reads back as the typed
    // date and time.
    result.What = TypedMoment::Skipped;
    for (const int days : {-1, 1}) {
        // The offsets sampled are those in force a day before and a day after, so a moment near a
        // change sees both sides of it. Take a zone going from UTC+1 to UTC+2 at 01:00 UTC with
        // 02:30 typed. 00:30 UTC reads 01:30 and 01:30 UTC reads 03:30, so it is Skipped. When the
        // zone goes back at 01:00 UTC, both 00:30 and 01:30 UTC read 02:30, and 01:30 UTC is kept.
        const int offset = wall.addDays(days).toLocalTime().offsetFromUtc();
        const QDateTime local = wall.addSecs(-offset).toLocalTime();
        if (local.date() != date || local.time() != time)
            continue;
        // The first match is always taken, and a later one replaces it only when it is a later
        // instant.
        if (result.What != TypedMoment::Found || local > result.Moment)
            result.Moment = local;
        result.What = TypedMoment::Found;
    }
    return result;
}

// Says why a typed moment cannot be used; false when it cannot.
bool MomentUsable(const TypedMoment &moment, const QString &typed, const QString &command,
                  QTextStream &err)
{
    // Malformed returns false without a message, because each caller reports that case in its own
    // words. The command text is written straight before the quote, so callers pass it with its
    // trailing space, or empty.
    if (moment.What == TypedMoment::Found)
        return true;
    if (moment.What == TypedMoment::Skipped)
        err << "tollbeam-cli: " << command << "\"" << typed
            << "\" does not exist in the local time zone (the clocks skip it)\n";
    return false;
}

// No dial-up service: the poll fails and only the manual timer runs.
class OfflineDialUp final : public DialUpService
{
public:
    // Queries answer false and actions return 1, the code ErrorText describes as no dial-up
    // service, so every poll and dial the engine tries fails.
    bool Entries(QStringList &) override { return false; }
    bool ActiveConnections(QList<DialConnection> &) override { return false; }
    bool ConnectionStatus(quint64, DialStatus &) override { return false; }
    int EntryDialParams(const QString &, DialParams &) override { return 1; }
    int Dial(const QString &, const DialParams &, quint64 &) override { return 1; }
    int HangUp(quint64) override { return 1; }
    QString ErrorText(int) const override { return QStringLiteral("No dial-up service"); }
    int CreateEntry() override { return 1; }
    int EditEntry(const QString &) override { return 1; }
    bool HasEntryEditor() const override { return false; }
    bool ConnectedState(quint32 &) override { return false; }
};

// Questions are answered "No", notices acknowledged; every text is kept.
class QuietPrompter final : public Prompter
{
public:
    // Yes/no questions get No. Questions with a cancel choice and notices get Cancel.
    int AskYesNo(int, const QString &text, const QString & = {}) override { return Keep(text, No); }
    int AskYesNoOptOut(bool, int, const QString &text, const QString & = {}) override
    {
        return Keep(text, No);
    }
    int AskYesNoCancel(int, const QString &text, const QString & = {}) override
    {
        return Keep(text, Cancel);
    }
    int ShowNotice(int, const QString &text, const QString & = {}) override
    {
        return Keep(text, Cancel);
    }
    const QStringList &Texts() const { return m_texts; }

private:
    // Texts are kept in the order asked, so RunSimulate can show the last one as the reason when
    // Connect is refused.
    int Keep(const QString &text, int answer)
    {
        m_texts.append(text);
        return answer;
    }
    QStringList m_texts;
};

// Nothing is played, opened or started from the command line.
class SilentPlayer final : public SoundPlayer
{
public:
    void Play(const QString &) override {}
};
class NoShell final : public Shell
{
public:
    bool OpenUrl(const QString &) override { return false; }
    bool RunCommandLine(const QString &) override { return false; }
};

// Collects the call-log entries a session writes, also where the full log
// made room by dropping deleted entries (its count does not grow then).
class EntryCollector
{
public:
    explicit EntryCollector(const CallLogTable &log) : m_log(log) {}

    // A LogFull result, or a log that is still empty, means the session's entry was not written.
    // Otherwise the new entry is taken to be the last record. With Count 5, the record at index 4
    // is serialized.
    void Written(LogWrite written)
    {
        if (written == LogWrite::LogFull || m_log.Count == 0) {
            Missed = true;
            return;
        }
        Entries.append(ToJson(m_log.Records[size_t(m_log.Count - 1)]));
    }

    QJsonArray Entries;
    bool Missed = false; // an entry of the session could not be written

private:
    const CallLogTable &m_log;
};

int RunTariffAt(const CommandLine &line, const CliOptions &options, QTextStream &out,
                QTextStream &err)
{
    const QString typedText = line.Argument(0);
    const TypedMoment typed = ParseMoment(typedText);
    if (typed.What == TypedMoment::Malformed) {
        err << "tollbeam-cli: \"" << typedText
            << "\" is not a moment of the form YYYY-MM-DD HH:MM:SS[.zzz]\n";
        return 2;
    }
    // A skipped moment is reported with an empty command prefix and exit 2, the same as malformed
    // text.
    if (!MomentUsable(typed, typedText, QString(), err))
        return 2;
    const QDateTime moment = typed.Moment;
    const Workspace::Environment env = MakeEnvironment(options);
    SettingsStore store(env.Paths.ConfigFile);
    const DataFiles files(env.Paths.DataDir,
                          quint16(store.Value(SettingsKeys::Settings::UserFileKey).toInt()));
    auto tariffs = std::make_unique<TariffTable>();
    const LoadOutcome outcome = files.LoadTariffs(*tariffs);
    // Only an unreadable or set-aside tariff file stops the command. Any other load outcome goes
    // on with the table as loaded.
    if (outcome == LoadOutcome::Unreadable || outcome == LoadOutcome::SetAside) {
        err << "tollbeam-cli: cannot use " << files.PathOf(DataFileId::Tariffs) << "\n";
        return 2;
    }
    // NoTariffMatches is printed as its own value. Any other result is an index into the loaded
    // table, printed with that tariff's name.
    const int index = SelectTariff(*tariffs, moment);
    if (index == NoTariffMatches)
        out << NoTariffMatches << "\n";
    else
        out << index << ' ' << tariffs->Records[size_t(index)].TariffName << "\n";
    return 0;
}

struct SimulateOptions
{
    QDateTime Start;
    // Seconds is -1 only until ReadSimulate sets it from the required --seconds.
    qint64 Seconds = -1;
    QString Provider = QStringLiteral("LAN");
    // Without --user nobody is signed in, and the workspace keeps its loaded user.
    std::optional<QString> User;
    qint64 TickMs = 1000;
    quint32 CounterStart = 0;
    bool Commit = false;
    // The traffic the session carries, when given.
    std::optional<quint64> ReceivedBytes;
    std::optional<quint64> SentBytes;
};

// The traffic of a simulated session: its counters grow evenly with the
// session's time on the simulated clock, to `total` at its last second.
class EvenTraffic final : public VolumeMeter
{
public:
    // The start tick is taken at construction, so the meter must be built just before the session
    // starts. RunSimulate builds it right before Connect.
    EvenTraffic(const Clock &clock, qint64 sessionMs, ByteCounters total)
        : m_clock(clock), m_start(clock.TickCount()), m_sessionMs(sessionMs), m_total(total)
    {
    }
    static QString Interface() { return QStringLiteral("sim0"); }

    std::optional<ByteCounters> Read(const QString &interface) override
    {
        // Any interface other than sim0 has no counters.
        if (interface != Interface())
            return std::nullopt;
        // The difference is taken in 32 bits, so a counter that wraps still gives the right span.
        // Start 0xFFFFFF00 and now 0x100 give 0x200, which is 512 ms. The result is capped at the
        // session length.
        const qint64 elapsed = qMin(qint64(quint32(m_clock.TickCount() - m_start)), m_sessionMs);
        // The share is proportional to elapsed time. With 1000 bytes over 10000 ms, 2500 ms gives
        // 250. From the last millisecond on, the exact total is returned. A session length of 0
        // also returns the total, without dividing.
        const auto part = [&](quint64 all) {
            if (elapsed >= m_sessionMs)
                return all;
            // A long double holds every 64-bit count exactly.
            return quint64((long double)all * (long double)elapsed / (long double)m_sessionMs);
        };
        return ByteCounters{part(m_total.Received), part(m_total.Sent)};
    }

private:
    const Clock &m_clock;
    quint32 m_start;
    qint64 m_sessionMs;
    ByteCounters m_total;
};

std::optional<SimulateOptions> ReadSimulate(const CommandLine &line, QTextStream &err)
{
    SimulateOptions o;
    const QString startText = line.Value(QStringLiteral("start"));
    const TypedMoment start = ParseMoment(startText);
    // A skipped --start and a malformed one get different messages. Both make RunSimulate exit 2.
    if (start.What == TypedMoment::Skipped) {
        MomentUsable(start, startText, QStringLiteral("simulate: --start "), err);
        return std::nullopt;
    }
    if (start.What != TypedMoment::Found) {
        err << "tollbeam-cli: simulate: bad value \"" << startText
            << "\" for --start (YYYY-MM-DD HH:MM:SS)\n";
        return std::nullopt;
    }
    o.Start = start.Moment;
    o.Seconds = line.Number(QStringLiteral("seconds"));
    if (const auto provider = line.Given(QStringLiteral("provider"))) {
        // A --provider given with an empty value is refused. When the option is absent, the
        // default LAN stays.
        if (provider->isEmpty()) {
            err << "tollbeam-cli: simulate: --provider needs a name\n";
            return std::nullopt;
        }
        o.Provider = *provider;
    }
    o.User = line.Given(QStringLiteral("user"));
    o.TickMs = line.Number(QStringLiteral("tick-ms"), o.TickMs);
    // --counter-start is declared within 0 and the quint32 maximum, so the narrowing keeps its
    // value.
    o.CounterStart = quint32(line.Number(QStringLiteral("counter-start")));
    if (line.IsSet(QStringLiteral("rx-bytes")))
        o.ReceivedBytes = quint64(line.Number(QStringLiteral("rx-bytes")));
    if (line.IsSet(QStringLiteral("tx-bytes")))
        o.SentBytes = quint64(line.Number(QStringLiteral("tx-bytes")));
    o.Commit = line.IsSet(QStringLiteral("commit"));
    return o;
}

int RunSimulate(const CommandLine &line, const CliOptions &options, QTextStream &out,
                QTextStream &err)
{
    const std::optional<SimulateOptions> o = ReadSimulate(line, err);
    if (!o)
        return 2;

    SteppedClock clock(o->Start, o->CounterStart);
    Workspace work(MakeEnvironment(options), clock);
    const QString folder = work.Paths().DataDir;
    // A data path that exists as something other than a folder stops the command before anything
    // is loaded.
    if (QFileInfo::exists(folder) && !QFileInfo(folder).isDir()) {
        err << "tollbeam-cli: " << folder << " is not a folder\n";
        return 2;
    }
    // Only a committing run takes the folder lock, since it is the only one that writes.
    if (o->Commit && !HoldForWriting(work.FolderLock(), err))
        return FolderInUseStatus;
    if (!LoadWithoutWriting(work, err))
        return 2;
    if (o->User) {
        work.SignIn(*o->User);
    }

    // The session's provider: created when missing, then the current one.
    if (!ProviderExists(work.Providers(), o->Provider) &&
        !AddProvider(work.Providers(), o->Provider, clock.Today())) {
        err << "tollbeam-cli: the provider table is full; \"" << o->Provider
            << "\" cannot be added\n";
        return 2;
    }
    SelectProvider(work.Providers(), o->Provider);
    // The display's provider name is copied from the record now current, so it matches the
    // selected provider.
    work.EditDisplay().CurrentProviderName =
        work.Providers().Records[work.Providers().Current].ProviderName;

    bool saveFailed = false;
    // A failed save is reported at once. It turns the exit code into 2 after the JSON has still
    // been printed.
    QObject::connect(&work, &Workspace::SaveFailed, [&](const QString &message) {
        err << "tollbeam-cli: " << message << "\n";
        saveFailed = true;
    });
    if (o->Commit) {
        // The folder is created and any session left by an earlier run is recovered before the new
        // session begins.
        MakePrivateFolder(folder);
        RecoverLeftSessionForCommand(work, err);
    }

    OfflineDialUp dialUp;
    QuietPrompter prompts;
    SilentPlayer player;
    NoShell shell;
    DesktopHelpers desktop(
        player, shell, QString(),
        DesktopSettings{[] { return false; }, [] { return QString(); }, [] { return QString(); }});
    EntryCollector collector(work.CallLog());
    // The collector is connected right after the engine is built, before Connect, so every entry
    // the session writes is seen.
    TimingEngine engine(work, clock, dialUp, prompts, desktop);
    QObject::connect(&engine, &TimingEngine::LogEntryWritten,
                     [&collector](LogWrite written) { collector.Written(written); });
    engine.SetSaveOnSessionEnd(o->Commit);
    // --tick-ms spaces the ticks on purpose: the unit counter steps once per
    // tick however far apart they are, as it always has here.
    engine.SetChargeGaps(false);
    // Nobody sits at the alert window: an alarm without automatic
    // disconnection is dismissed, one with it counts down and disconnects.
    HeadlessAlarms alarms(work.Alerts());
    // Each charged second passes the current alarm facts to HeadlessAlarms. They decide what fires
    // and whether a disconnect is due.
    QObject::connect(&engine, &TimingEngine::SecondCharged, [&alarms, &work, &engine, &clock] {
        alarms.Second(CollectAlarmFacts(work, engine.Session(), clock.Now()));
    });

    // --rx-bytes / --tx-bytes: the session carries that much traffic.
    const bool traffic = o->ReceivedBytes || o->SentBytes;
    // The meter spreads the totals over Seconds × 1000 ms. Usage is attached only when traffic was
    // given, so only then does the JSON get received and sent.
    EvenTraffic meter(clock, o->Seconds * 1000,
                      {o->ReceivedBytes.value_or(0), o->SentBytes.value_or(0)});
    SessionUsage usage(meter, [] { return EvenTraffic::Interface(); });
    if (traffic)
        engine.SetSessionUsage(&usage);

    // The manual timer: Connect starts the session at once.
    engine.Connect();
    // A refused connect shows the last prompt text, with carriage returns turned into newlines,
    // and exits with RefusedStatus.
    if (!engine.SessionActive()) {
        QString text = prompts.Texts().isEmpty() ? QString() : prompts.Texts().last();
        text.replace(u'\r', u'\n');
        err << "tollbeam-cli: user \"" << work.User().Name << "\" may not connect now\n"
            << text << "\n";
        return RefusedStatus;
    }

    SteppedTicks ticks(clock, o->TickMs);
    engine.StartTicking(&ticks);
    // Ticks come every TickMs for the full span, unless HeadlessAlarms asks for a disconnect
    // first.
    ticks.RunFor(o->Seconds * 1000, [&alarms] { return alarms.DisconnectDue(); });
    engine.StopTicking();
    // Cost, seconds and provider are taken before Disconnect, from the state the ticks left.
    const SessionState &s = engine.Session();
    const Money cost = s.CallCost;
    const qint64 seconds = s.CallSeconds;
    const int provider = s.SessionProvider;
    engine.Disconnect();

    QJsonObject result{
        {QStringLiteral("cost"), MoneyToFixed(cost)},
        {QStringLiteral("seconds"), seconds},
        {QStringLiteral("entries"), collector.Entries},
        {QStringLiteral("alarms"), alarms.FiredJson()},
        {QStringLiteral("provider"), ToJson(work.Providers().Records[size_t(provider)])},
    };
    if (traffic) {
        // JSON numbers are doubles: byte counts as whole-number strings.
        result.insert(QStringLiteral("received"), QString::number(usage.SessionTotal().Received));
        result.insert(QStringLiteral("sent"), QString::number(usage.SessionTotal().Sent));
    }
    // The JSON is printed before the exit code is chosen. A failed save (2) takes precedence over
    // a missed log entry (1).
    out << QJsonDocument(result).toJson(QJsonDocument::Indented);
    if (saveFailed)
        return 2;
    if (collector.Missed) {
        err << "tollbeam-cli: the call log is full and holds no deleted entry to make room: "
               "the session could not be logged\n";
        return NotLoggedStatus;
    }
    return 0;
}

} // namespace

QList<CommandDeclaration> TimingCommands()
{
    using namespace CliDecl;
    OptionDeclaration start =
        Value({QStringLiteral("start")}, QStringLiteral("Start at <moment> (YYYY-MM-DD HH:MM:SS)."),
              QStringLiteral("moment"));
    // Both --start and --seconds are required. --seconds runs from 0 to ten 365-day years.
    start.Required = true;
    OptionDeclaration seconds =
        Number({QStringLiteral("seconds")}, QStringLiteral("Run for <n> seconds."),
               QStringLiteral("n"), 0, qint64(10) * 365 * 86400);
    seconds.Required = true;
    // --rx-bytes and --tx-bytes are bounded by the qint64 maximum, the widest a Number option
    // holds, before ReadSimulate casts them to quint64.
    const qint64 anyBytes = std::numeric_limits<qint64>::max();
    return {
        {QStringLiteral("tariff-at"),
         QStringLiteral("The tariff in force at that moment."),
         {Argument(QStringLiteral("\"YYYY-MM-DD HH:MM:SS\""))},
         {},
         RunTariffAt,
         QStringLiteral("The moment is local time.")},
        {QStringLiteral("simulate"),
         QStringLiteral("Time and price one session on a simulated clock."),
         {},
         {start, seconds,
          Value({QStringLiteral("provider")}, QStringLiteral("The session's provider."),
                QStringLiteral("name")),
          Value({QStringLiteral("user")}, QStringLiteral("The signed-in user."),
                QStringLiteral("name")),
          Number({QStringLiteral("tick-ms")}, QStringLiteral("Milliseconds between ticks."),
                 QStringLiteral("ms"), 1, qint64(86400) * 1000),
          Number({QStringLiteral("counter-start")},
                 QStringLiteral("Start value of the millisecond counter."), QStringLiteral("c"), 0,
                 std::numeric_limits<quint32>::max()),
          Number({QStringLiteral("rx-bytes")},
                 QStringLiteral("The session receives <n> bytes, spread evenly over it."),
                 QStringLiteral("n"), 0, anyBytes),
          Number({QStringLiteral("tx-bytes")},
                 QStringLiteral("The session sends <n> bytes, spread evenly over it."),
                 QStringLiteral("n"), 0, anyBytes),
          Flag(QStringLiteral("commit"), QStringLiteral("Save the session in the data folder.")),
          Format({QStringLiteral("json")})},
         RunSimulate,
         QStringLiteral("With --rx-bytes and --tx-bytes the output holds received and sent, and "
                        "a committed session keeps each log entry's part in Usage.sqlite.")},
    };
}
