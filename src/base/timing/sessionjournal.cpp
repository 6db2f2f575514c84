/*
 * Keeps a JSON journal of the running session's current segment, so that a session cut off by an
 * unclean stop can be added to the call log at the next start. EncodeJournal and DecodeJournal
 * convert a JournalState to and from indented JSON, with money and byte counts held as decimal
 * text; decoding rejects any field that is missing, malformed or out of range. RecoverLeftSession
 * runs once the data folder is held. It clears leftover write copies and reads the journal. A
 * damaged journal is set aside. If the entry already reached the log, only the journal goes.
 * Otherwise a recovered entry is built on copies of the tables, and the copies are kept only if
 * the call log saves.
 */
#include "base/timing/sessionjournal.h"

#include "base/calllog/logtotals.h"
#include "base/calllog/usagestore.h"
#include "base/core/filewrite.h"
#include "base/core/saturating.h"
#include "base/core/wholenumber.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/timing/providerbook.h"
#include "base/timing/sessioncosting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <limits>

namespace {

// Decoding refuses anything larger than this. Recovery reads one byte more than the limit, so an
// oversized file is caught here rather than being cut short and parsed.
constexpr qint64 MaxJournalBytes = 64 * 1024;
// The version field must equal this exactly; a missing version compares unequal and is refused.
constexpr int JournalVersion = 1;

QString Tr(const char *text)
{
    return QCoreApplication::translate("SessionJournal", text);
}

QString MomentText(const QDateTime &moment)
{
    return moment.toString(Qt::ISODateWithMs);
}

// A JSON number is required; the whole-number and range check is left to WholeNumberIn, bounded by
// `lowest` and 10^15.
std::optional<qint64> WholeField(const QJsonObject &o, const char *name, qint64 lowest)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isDouble())
        return std::nullopt;
    return WholeNumberIn(v.toDouble(), lowest, qint64(1e15));
}

// Money is decimal text that must parse as a non-negative 64-bit integer: "1250" gives 1250, while
// "-5" and "12.5" give nothing.
std::optional<Money> MoneyField(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isString())
        return std::nullopt;
    bool ok = false;
    const qint64 m = v.toString().toLongLong(&ok);
    if (!ok || m < 0)
        return std::nullopt;
    return Money(m);
}

// A count of bytes held as text; a missing one (an older journal) is 0.
std::optional<quint64> BytesField(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    // An absent field counts as 0 bytes. A field that is present but not text, or text that does
    // not parse as an unsigned 64-bit number, fails.
    if (v.isUndefined())
        return 0;
    if (!v.isString())
        return std::nullopt;
    bool ok = false;
    const quint64 bytes = v.toString().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return bytes;
}

std::optional<QDateTime> MomentField(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isString())
        return std::nullopt;
    // Uses the same ISO format with milliseconds that MomentText writes, so moments round-trip.
    const QDateTime moment = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

} // namespace

QString SessionJournalPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Session.journal"));
}

QString DamagedJournalPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Session.journal.bad"));
}

QByteArray EncodeJournal(const JournalState &s)
{
    // Seconds and the tariff id go in as JSON numbers. Costs and byte counts go in as decimal
    // text, which MoneyField and BytesField expect on reading.
    const QJsonObject o{
        {QStringLiteral("version"), JournalVersion},
        {QStringLiteral("segmentStart"), MomentText(s.SegmentStart)},
        {QStringLiteral("segmentSeconds"), s.SegmentSeconds},
        {QStringLiteral("segmentCost"), QString::number(s.SegmentCost)},
        {QStringLiteral("callSeconds"), s.CallSeconds},
        {QStringLiteral("callCost"), QString::number(s.CallCost)},
        {QStringLiteral("provider"), s.Provider},
        {QStringLiteral("user"), s.User},
        {QStringLiteral("tariffId"), s.TariffId},
        {QStringLiteral("checkpoint"), MomentText(s.Checkpoint)},
        // As text: exact beyond 2^53.
        {QStringLiteral("received"), QString::number(s.Bytes.Received)},
        {QStringLiteral("sent"), QString::number(s.Bytes.Sent)},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<JournalState> DecodeJournal(const QByteArray &bytes)
{
    if (bytes.size() > MaxJournalBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // A parse error and a top level that is not an object are refused alike.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (WholeField(o, "version", 0) != JournalVersion)
        return std::nullopt;
    const auto start = MomentField(o, "segmentStart");
    const auto checkpoint = MomentField(o, "checkpoint");
    const auto segmentSeconds = WholeField(o, "segmentSeconds", 0);
    const auto callSeconds = WholeField(o, "callSeconds", 0);
    const auto tariff = WholeField(o, "tariffId", -1);
    const auto segmentCost = MoneyField(o, "segmentCost");
    const auto callCost = MoneyField(o, "callCost");
    const auto received = BytesField(o, "received");
    const auto sent = BytesField(o, "sent");
    const QJsonValue provider = o.value(QStringLiteral("provider"));
    const QJsonValue user = o.value(QStringLiteral("user"));
    // The provider must be non-empty text, while the user may be empty. The tariff id must lie
    // between -1 and 0xFFFF. Segment seconds must fit the qint32 duration of a log entry.
    if (!start || !checkpoint || !segmentSeconds || !callSeconds || !tariff || !segmentCost ||
        !callCost || !received || !sent || !provider.isString() || provider.toString().isEmpty() ||
        !user.isString() || *tariff > 0xFFFF ||
        *segmentSeconds > std::numeric_limits<qint32>::max())
        return std::nullopt;
    // The segment was timed between its start and the checkpoint (a second
    // of rounding either way); a longer one was not written by a session.
    if (*segmentSeconds > start->secsTo(*checkpoint) + 1)
        return std::nullopt;
    // Reaching here means the segment fits its timing. A start of 10:00:00 and a checkpoint of
    // 10:05:00 are 300 seconds apart, so up to 301 recorded seconds pass.
    JournalState s;
    s.SegmentStart = *start;
    s.SegmentSeconds = *segmentSeconds;
    s.SegmentCost = *segmentCost;
    s.CallSeconds = *callSeconds;
    s.CallCost = *callCost;
    s.Provider = provider.toString();
    s.User = user.toString();
    s.TariffId = int(*tariff);
    s.Checkpoint = *checkpoint;
    s.Bytes = {*received, *sent};
    return s;
}

SaveResult WriteSessionJournal(const QString &dataFolder, const JournalState &state)
{
    const QString path = SessionJournalPath(dataFolder);
    // A journal path that is a link leading out of the data folder is not written; the reason from
    // LinkLeavesFolder is returned instead.
    if (const QString reason = LinkLeavesFolder(path, dataFolder); !reason.isEmpty())
        return {false, reason, path, reason};
    return WriteFileWhole(path, EncodeJournal(state), true);
}

void RemoveLeftJournalCopies(const QString &dataFolder)
{
    // A write cut short leaves its temporary copy: the journal's name, a dot
    // and six letters or digits.
    const QDir folder(dataFolder);
    // Exactly six letters or digits after the last dot. "Session.journal.a1B2c3" is removed, while
    // "Session.journal.bad" has only three letters and so the damaged copy stays.
    static const QRegularExpression copy(QStringLiteral("^Session\\.journal\\.[A-Za-z0-9]{6}$"));
    for (const QString &name :
         folder.entryList({QStringLiteral("Session.journal.*")}, QDir::Files | QDir::Hidden)) {
        if (copy.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

void RemoveSessionJournal(const QString &dataFolder)
{
    const QString path = SessionJournalPath(dataFolder);
    // The folder is synced only when a file was actually removed.
    if (QFile::remove(path))
        SyncFolder(dataFolder);
}

JournalRecovery RecoverLeftSession(Workspace &work)
{
    JournalRecovery result;
    const QString folder = work.Paths().DataDir;
    const QString path = SessionJournalPath(folder);
    const QFileInfo info(path);
    // Another instance's journal belongs to a session that still runs.
    if (!work.HoldFolder())
        return result;
    // Leftover copies are cleared even when no journal exists.
    RemoveLeftJournalCopies(folder);
    if (!info.exists())
        return result;
    // The last run did not end cleanly: its files are checked through.
    work.CheckUsageAtOpen();
    // Found is set before the journal is read, so a damaged journal still counts as found.
    result.Found = true;

    std::optional<JournalState> state;
    QFile file(path);
    // The file is read only when it is a regular file, is not a link leading out of the folder,
    // and opens for reading; in any other case `state` stays empty and it is handled as damaged.
    if (info.isFile() && LinkLeavesFolder(path, folder).isEmpty() && file.open(QIODevice::ReadOnly))
        state = DecodeJournal(file.read(MaxJournalBytes + 1));
    file.close();
    if (!state) {
        // Any earlier damaged copy is deleted first, because QFile::rename fails when the target
        // name already exists.
        QFile::remove(DamagedJournalPath(folder));
        const bool kept = QFile::rename(path, DamagedJournalPath(folder));
        result.Message =
            kept ? Tr("The record of a session that was running when Tollbeam last stopped "
                      "could not be read; it was kept as %1 and the session is not in the "
                      "call log.")
                       .arg(QDir::toNativeSeparators(DamagedJournalPath(folder)))
                 : Tr("The record of a session that was running when Tollbeam last stopped "
                      "could not be read (%1).")
                       .arg(QDir::toNativeSeparators(path));
        return result;
    }
    const QString notLogged = Tr("A session that was running when Tollbeam last stopped could "
                                 "not be added to the call log (%1); it will be tried again at "
                                 "the next start.");
    // When the call log is held, the journal stays in place and recovery is tried again at the
    // next start.
    if (work.IsHeld(DataFileId::CallLog)) {
        result.Message = notLogged.arg(Tr("the call log is not in use"));
        return result;
    }

    // A session whose entry reached the log before the program stopped
    // (killed after the log was saved, before the journal was removed) is
    // not logged twice: the journal only goes. Its provider may not have
    // reached the providers' file (killed between the two saves): it is
    // added then, and the totals are made to agree with the log.
    const QTime startTime = state->SegmentStart.time();
    QDateTime start = state->SegmentStart;
    // The start is cut to whole seconds, as log stamps hold them: 09:15:42.730 becomes 09:15:42.
    start.setTime(QTime(startTime.hour(), startTime.minute(), startTime.second()));
    const CallStamp startStamp = CallStamp::FromDateTime(start);
    // The user is cut to the length a log entry stores, so it compares equal to the logged user.
    const QString user = state->User.left(rcalllog::UserCapacity);
    for (int i = 0; i < qMin(int(work.CallLog().Count), CallLogTable::Capacity); ++i) {
        rcalllog &logged = work.CallLog().Records[size_t(i)];
        // Only a live entry with the same start stamp and the same user can be this session's
        // entry.
        if (logged.LogProvider == rcalllog::DeletedProvider || !(logged.StartStamp == startStamp) ||
            logged.LogUser != user)
            continue;
        // An entry whose provider index names a record must name the journal's provider, or it
        // belongs to another session. An index naming no record means the provider never reached
        // the providers' file.
        const QString provider = ProviderNameAt(work.Providers(), logged.LogProvider);
        if (!provider.isEmpty() &&
            FindProvider(work.Providers(), state->Provider) != logged.LogProvider)
            continue;
        if (provider.isEmpty()) {
            int index = FindProvider(work.Providers(), state->Provider);
            // AddProvider appends, so the new provider's index is Count - 1. If the table is full
            // the index stays -1, and the entry's provider is left as it is.
            if (index < 0 &&
                AddProvider(work.Providers(), state->Provider, state->SegmentStart.date()))
                index = work.Providers().Count - 1;
            if (index >= 0) {
                logged.LogProvider = quint8(index & 0xFF);
                RebuildUsageTotals(work.Providers(), work.Users(), work.CallLog(),
                                   work.GetClock().Today());
                // The call log is saved before providers and users. If that save fails, the
                // journal is kept for the next start.
                if (!work.SaveCallLog()) {
                    result.Message = notLogged.arg(Tr("the call log could not be written"));
                    return result;
                }
                work.SaveProviders();
                work.SaveUsers();
            }
        }
        // A matching entry always ends recovery here: the journal is deleted and the session is
        // not logged again.
        RemoveSessionJournal(folder);
        return result;
    }

    // Work on copies: when the call log cannot be written, nothing changes.
    ProviderTable providers = work.Providers();
    CallLogTable log = work.CallLog();
    TariffTable tariffs = work.Tariffs();
    UserTable users = work.Users();

    // The provider is looked up, or added, only on the copy of the table.
    int provider = FindProvider(providers, state->Provider);
    if (provider < 0 && AddProvider(providers, state->Provider, state->SegmentStart.date()))
        provider = providers.Count - 1;
    if (provider < 0) {
        result.Message = notLogged.arg(Tr("the provider table is full"));
        return result;
    }
    // A full log gets room only if it holds deleted entries to drop; if it has none, nothing is
    // logged.
    if (log.Count >= CallLogTable::Capacity && !CompactCallLog(log)) {
        result.Message = notLogged.arg(Tr("the call log is full"));
        return result;
    }
    for (int i = 0; i < qMin(int(tariffs.Count), TariffTable::Capacity); ++i) {
        rtariff &t = tariffs.Records[size_t(i)];
        // A tariff id of -1 matches no tariff. Only the first tariff with the id has its usage
        // counted.
        if (state->TariffId >= 0 && t.TariffId == state->TariffId) {
            Accumulate(t.UsedCalls, 1);
            Accumulate(t.UsedSeconds, state->SegmentSeconds);
            Accumulate(t.UsedCost, state->SegmentCost);
            break;
        }
    }

    // The entry is appended at Count. The checks above ensure a free slot exists here.
    rcalllog &entry = log.Records[log.Count];
    log.Count = quint16(log.Count + 1);
    entry.StartStamp = startStamp;
    // The end is the start plus the recorded seconds, not the checkpoint: 09:15:42 with 300
    // seconds ends at 09:20:42.
    entry.EndStamp = CallStamp::FromDateTime(start.addSecs(state->SegmentSeconds));
    entry.LogProvider = quint8(provider & 0xFF);
    // This cast is exact, because decoding refused segment seconds beyond the qint32 range.
    entry.LogDuration = qint32(state->SegmentSeconds);
    entry.LogCost = state->SegmentCost;
    // A journal without a tariff logs tariff 0; any other id keeps its low byte, as
    // WriteLogEntryAt does.
    entry.LogTariff = state->TariffId >= 0 ? quint8(state->TariffId & 0xFF) : 0;
    entry.LogUser = state->User.left(rcalllog::UserCapacity);
    // The recovered mark stays on this slot until a timed entry reuses it, since WriteLogEntryAt
    // clears the mark then.
    entry.MarkRecovered();
    RebuildUsageTotals(providers, users, log, work.GetClock().Today());

    // The copies are swapped in so that the save functions write them. Swapping again on failure
    // puts the untouched originals back in the workspace.
    std::swap(providers, work.Providers());
    std::swap(log, work.CallLog());
    std::swap(tariffs, work.Tariffs());
    std::swap(users, work.Users());
    const SaveResult saved = work.SaveCallLog();
    if (!saved) {
        std::swap(providers, work.Providers());
        std::swap(log, work.CallLog());
        std::swap(tariffs, work.Tariffs());
        std::swap(users, work.Users());
        result.Message = notLogged.arg(saved.Reason.isEmpty() ? saved.Error : saved.Reason);
        return result;
    }
    // The entry is safe; the totals and the volume follow it (a failure
    // there is reported like any save and retried at the next one).
    work.SaveProviders();
    work.SaveTariffs();
    work.SaveUsers();
    // Volume is recorded only when some bytes were counted. A journal without byte fields decodes
    // to 0 bytes and records nothing.
    if (state->Bytes.Received > 0 || state->Bytes.Sent > 0)
        work.RecordUsage({entry.StartStamp, state->Provider, entry.LogUser, state->Bytes});
    // The journal is deleted only after the entry is safely in the saved call log.
    RemoveSessionJournal(folder);
    result.Logged = true;
    const DisplayFormats &formats = work.Formats();
    // The time after "up to" is the entry's end stamp, which is the start plus the recorded
    // seconds.
    result.Message =
        Tr("A session that was running when Tollbeam last stopped has been added to the call "
           "log, marked as recovered: %1 on %2 at %3, %4 long, cost %5 (up to %6, when it "
           "was last recorded).")
            .arg(state->Provider, formats.StampDateText(entry.StartStamp),
                 DisplayFormats::StampTimeText(entry.StartStamp),
                 DisplayFormats::FormatLongDuration(state->SegmentSeconds),
                 formats.FormatNumber(state->SegmentCost),
                 DisplayFormats::StampTimeText(entry.EndStamp));
    return result;
}
