/*
 * Presents the call log as a filtered, sorted table. RebuildRows walks the log once, keeps the log
 * indexes of entries that pass the current filter as rows and fills the eight totals; ReadVolumes
 * then pairs each row with its stored byte counts. Cell texts are looked up through a row's log
 * index at display time, so rows hold only indexes and reflect the log as of the last rebuild.
 * SortBy reorders the log records themselves, and the delete methods mark entries with the
 * deleted-provider value and hand the workspace the usage segments to forget.
 */
#include "base/calllog/calllogview.h"

#include "base/calllog/allowance.h"
#include "base/calllog/calllogtexts.h"
#include "base/calllog/usagestore.h"
#include "base/core/dateserial.h"
#include "base/core/saturating.h"
#include "base/core/stampkey.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <unordered_map>

CallLogView::CallLogView(Workspace &work) : m_work(work)
{
    // Reserving the full capacity means a rebuild never reallocates the row list.
    m_rows.reserve(CallLogTable::Capacity);
    ResetFilters(work.GetClock().Today(), work.User().IsAdmin, work.User().Name);
}

void CallLogView::ResetFilters(QDate today, bool isAdministrator, const QString &userName)
{
    m_filter.Provider = {CallLogTexts::AllProviders(), CallLogTags::All};
    // A non-administrator sees only their own entries: the user choice carries their name and the
    // OwnUser tag.
    m_filter.User = isAdministrator ? FilterChoice{CallLogTexts::AllUsers(), CallLogTags::All}
                                    : FilterChoice{userName, CallLogTags::OwnUser};
    // The default range runs DefaultRangeDays before to DefaultRangeDays after today, as date
    // serials.
    m_filter.DateStart = DateToSerial(today.addDays(-DefaultRangeDays));
    m_filter.DateEnd = DateToSerial(today.addDays(DefaultRangeDays));
}

void CallLogView::SetRangeStart(QDate date)
{
    // An invalid date is ignored and the range stays as it was.
    if (!date.isValid())
        return;
    m_filter.DateStart = DateToSerial(date);
    const QDate end = m_filter.EndDate();
    // Keeps start no later than end: with 1 .. 10 March, a new start of 15 March moves the end to
    // 15 March too.
    if (!end.isValid() || date > end)
        m_filter.DateEnd = m_filter.DateStart;
}

void CallLogView::SetRangeEnd(QDate date)
{
    if (!date.isValid())
        return;
    m_filter.DateEnd = DateToSerial(date);
    const QDate start = m_filter.StartDate();
    // Keeps end no earlier than start: with 10 .. 20 March, a new end of 5 March moves the start
    // to 5 March too.
    if (!start.isValid() || date < start)
        m_filter.DateStart = m_filter.DateEnd;
}

void CallLogView::SetRange(double start, double end)
{
    // Takes both serials as they are, with no validity or order check, unlike SetRangeStart and
    // SetRangeEnd.
    m_filter.DateStart = start;
    m_filter.DateEnd = end;
}

QList<FilterChoice> CallLogView::ProviderChoices() const
{
    QList<FilterChoice> choices;
    const ProviderTable &providers = m_work.Providers();
    // Count is capped at Capacity so a stored count above it never reads past Records.
    const int count = qMin(int(providers.Count), ProviderTable::Capacity);
    // With no providers the list is empty, without even the "All Providers" entry.
    if (count == 0)
        return choices;
    choices.append({CallLogTexts::AllProviders(), CallLogTags::All});
    // Each choice's tag is the provider's record index.
    for (int i = 0; i < count; ++i)
        choices.append({providers.Records[size_t(i)].ProviderName, i});
    return choices;
}

QList<FilterChoice> CallLogView::UserChoices() const
{
    QList<FilterChoice> choices;
    const UserTable &users = m_work.Users();
    const int count = qMin(int(users.Count), UserTable::Capacity);
    if (count == 0)
        return choices;
    choices.append({CallLogTexts::AllUsers(), CallLogTags::All});
    for (int i = 0; i < count; ++i)
        choices.append({users.Records[size_t(i)].LoginName, i});
    return choices;
}

void CallLogView::Refresh(bool online, const Progress &progress)
{
    // Only when not online are the usage totals rebuilt from the providers, users and log before
    // the rows.
    if (!online)
        RebuildUsageTotals(m_work.Providers(), m_work.Users(), m_work.CallLog(),
                           m_work.GetClock().Today());
    RebuildRows(progress);
}

void CallLogView::RebuildRows(const Progress &progress)
{
    // Every rebuild starts from empty rows and totals and recomputes everything.
    m_totals.Reset();
    m_rows.clear();

    const CallLogTable &log = m_work.CallLog();
    const int count = qMin(int(log.Count), CallLogTable::Capacity);
    const EntryFilter filter(m_filter);
    const qint64 today = m_work.GetClock().Today().toJulianDay();

    Money costSum = 0;
    qint64 durationSum = 0;
    qint64 longest = 0;
    // Starts at the largest qint32 so the first passing entry replaces it; with no rows the
    // displayed shortest is 0 instead.
    qint64 shortest = std::numeric_limits<qint32>::max();
    int callsToday = 0;
    for (int i = 0; i < count; ++i) {
        // Progress, when given, is told the log index every 100 entries: 0, 100, 200 and so on.
        if (progress && i % 100 == 0)
            progress(i);
        const rcalllog &e = log.Records[size_t(i)];
        if (!filter.Passes(e))
            continue;
        // Rows hold log indexes in log order.
        m_rows.push_back(quint16(i));
        Accumulate(costSum, e.LogCost);
        durationSum += e.LogDuration;
        longest = qMax<qint64>(longest, e.LogDuration);
        shortest = qMin<qint64>(shortest, e.LogDuration);
        // StampDay is compared with today's Julian day number, so only the start date counts.
        if (StampDay(e.StartStamp) == today)
            ++callsToday;
    }
    m_callsToday = callsToday;

    const DisplayFormats &formats = m_work.Formats();
    const qint64 n = qint64(m_rows.size());
    const QString blank = QStringLiteral(" ");
    // With no rows, slot 1 keeps the value Reset left.
    if (n >= 1) {
        // The average is rounded once, at the displayed decimals.
        const int decimals = qBound(0, formats.DisplayDecimalPlaces(), 4);
        qint64 unit = 1;
        // Money has four decimals; with two displayed decimals unit is 100. Sum 12345 over 2 rows:
        // 12345 / 200 = 61.725 rounds to 62, times 100 gives 6200, shown as 0.62.
        for (int d = decimals; d < 4; ++d)
            unit *= 10;
        m_totals.SetValue(1, formats.FormatMoney(RoundHalfEven(costSum, n * unit) * unit));
    }
    // The average duration is rounded half to even to whole seconds, 0 with no rows.
    const qint64 average = n >= 1 ? RoundHalfEven(durationSum, n) : 0;
    // Duration and count values get a trailing blank; the two money values do not.
    m_totals.SetValue(2, DisplayFormats::FormatLongDuration(average) + blank);
    m_totals.SetValue(3, DisplayFormats::FormatLongDuration(longest) + blank);
    m_totals.SetValue(4, DisplayFormats::FormatLongDuration(n >= 1 ? shortest : 0) + blank);
    m_totals.SetValue(5, QString::number(callsToday) + blank);
    m_totals.SetValue(6, DisplayFormats::FormatLongDuration(durationSum) + blank);
    m_totals.SetValue(7, QString::number(n) + blank);
    m_totals.SetValue(8, formats.FormatMoney(costSum));
    // Volumes are matched row by row, so they must be read after the rows are rebuilt.
    ReadVolumes();
}

void CallLogView::ReadVolumes()
{
    // Volumes end up empty when they are switched off, when no row passes or when there is no
    // usage store.
    m_volumes.clear();
    m_volumeTotal = {};
    const UsageStore *store = m_showVolumes && !m_rows.empty() ? m_work.ExistingUsage() : nullptr;
    if (!store)
        return;
    // One read for the range's days; an entry whose stamp holds no date is
    // in no day and shows no volume.
    QDate first;
    QDate last;
    const CallLogTable &log = m_work.CallLog();
    // Finds the earliest and latest start dates among the rows so a single SegmentsOfDays call
    // covers all of them.
    for (quint16 index : m_rows) {
        const QDate day = log.Records[index].StartStamp.Date();
        if (!day.isValid())
            continue;
        first = first.isValid() ? qMin(first, day) : day;
        last = last.isValid() ? qMax(last, day) : day;
    }
    if (!first.isValid())
        return;
    // Keyed by numbers: the start as one integer, the provider's and the
    // user's names as small ones (a log has few of each), so a refresh of a
    // full log makes no text per row.
    QHash<QString, int> names;
    const auto nameId = [&names](const QString &name) {
        const auto known = names.constFind(name);
        // Numbers each distinct name in order of first sight, 0, 1, 2 and so on; providers and
        // users share one map, so keys built from segments and from rows agree.
        return known != names.cend() ? *known : *names.insert(name, int(names.size()));
    };
    const auto key = [](qint64 start, int provider, int user) {
        // Provider in the high 32 bits, user in the low 32: provider 1 and user 2 give
        // 0x0000000100000002.
        return std::pair(start, (quint64(quint32(provider)) << 32) | quint32(user));
    };
    struct KeyHash
    {
        size_t operator()(const std::pair<qint64, quint64> &k) const
        {
            return qHash(k.first) ^ (qHash(k.second) * 1099511628211ULL);
        }
    };
    std::unordered_map<std::pair<qint64, quint64>, ByteCounters, KeyHash> segments;
    for (const UsageStore::StoredSegment &s : store->SegmentsOfDays(first, last)) {
        // Segments with a negative start are skipped; a later segment with the same key replaces
        // an earlier one.
        if (s.Start >= 0)
            segments.insert_or_assign(key(s.Start, nameId(s.Provider), nameId(s.User)), s.Bytes);
    }
    // The provider's name as the log shows it, once per provider.
    std::array<int, 256> providerIds;
    // Caches the name number per provider value; -1 means not looked up yet, so each provider's
    // name is numbered once.
    providerIds.fill(-1);
    const QString *lastUser = nullptr;
    int lastUserId = -1;
    m_volumes.reserve(m_rows.size());
    for (quint16 index : m_rows) {
        const rcalllog &e = log.Records[index];
        int &provider = providerIds[e.LogProvider];
        if (provider < 0)
            provider = nameId(ProviderName(e.LogProvider));
        // The user's number is reused while consecutive rows have the same user text; the pointer
        // avoids copying the name.
        if (!lastUser || *lastUser != e.LogUser) {
            lastUser = &e.LogUser;
            lastUserId = nameId(e.LogUser);
        }
        // StampKeyNumber turns the start stamp into the same single integer that stored segments
        // carry as Start.
        const auto found = segments.find(key(StampKeyNumber(e.StartStamp), provider, lastUserId));
        if (found == segments.end()) {
            // An unmatched row still gets an empty entry, keeping m_volumes aligned one for one
            // with m_rows.
            m_volumes.emplace_back();
            continue;
        }
        m_volumes.emplace_back(found->second);
        // The volume total sums only rows that found a segment.
        m_volumeTotal.Add(found->second);
    }
}

std::optional<ByteCounters> CallLogView::RowVolume(int row) const
{
    // Rows past m_volumes, which is empty when volumes are off, give nullopt.
    if (row < 0 || size_t(row) >= m_volumes.size())
        return std::nullopt;
    return m_volumes[size_t(row)];
}

int CallLogView::LogIndex(int row) const
{
    // Returns -1 for a row outside the rows; callers test for a negative index.
    if (row < 0 || row >= RowCount())
        return -1;
    return m_rows[size_t(row)];
}

QString CallLogView::CellText(int row, int column) const
{
    const int index = LogIndex(row);
    if (index < 0)
        return QString();
    if (column == ColumnReceived || column == ColumnSent) {
        const std::optional<ByteCounters> bytes = RowVolume(row);
        // A row with no volume shows an empty cell.
        if (!bytes)
            return QString();
        return VolumeText(column == ColumnReceived ? bytes->Received : bytes->Sent);
    }
    return EntryText(m_work.CallLog().Records[size_t(index)], column);
}

QString CallLogView::EntryText(const rcalllog &entry, int column) const
{
    switch (column) {
    case ColumnUser:
        // A recovered entry shows its user as "NAME (recovered)".
        return entry.IsRecovered() ? CallLogTexts::RecoveredUser(entry.LogUser) : entry.LogUser;
    case ColumnConnection:
        return ProviderName(entry.LogProvider);
    case ColumnDate:
        return m_work.Formats().StampDateText(entry.StartStamp);
    case ColumnTime:
        return DisplayFormats::StampTimeText(entry.StartStamp);
    case ColumnFinish:
        return DisplayFormats::StampTimeText(entry.EndStamp);
    case ColumnDuration:
        return DisplayFormats::FormatLongDuration(entry.LogDuration);
    case ColumnTariff: {
        // The tariff is found by its id, not its index; an id with no tariff shows "-unknown-".
        const int t = FindTariffById(entry.LogTariff);
        return t < 0 ? CallLogTexts::UnknownTariff()
                     : m_work.Tariffs().Records[size_t(t)].TariffName;
    }
    case ColumnCost:
        return m_work.Formats().FormatNumber(entry.LogCost);
    default:
        return QString();
    }
}

QString CallLogView::ProviderName(int index) const
{
    // An index outside the provider table gives an empty name.
    if (index < 0 || index >= ProviderTable::Capacity)
        return QString();
    return m_work.Providers().Records[size_t(index)].ProviderName;
}

int CallLogView::FindTariffById(int id) const
{
    const TariffTable &tariffs = m_work.Tariffs();
    const int count = qMin(int(tariffs.Count), TariffTable::Capacity);
    // Linear search; the first record with the id wins.
    for (int i = 0; i < count; ++i) {
        if (tariffs.Records[size_t(i)].TariffId == id)
            return i;
    }
    return -1;
}

void CallLogView::SetSortColumn(int column)
{
    // Sets only the sort mark, without reordering; an out-of-range column is ignored.
    if (column >= 0 && column < ColumnCount)
        m_sortColumn = column;
}

namespace {

// Sorts the first `count` records by a key, keeping the order of equal keys.
template <typename Key> void SortLog(CallLogTable &log, int count, const std::vector<Key> &keys)
{
    // Sorts an index order over the keys computed in advance, then moves the records through a
    // temporary vector into that order; records past `count` are untouched.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so entries with equal keys keep their present order and the previous sort acts as
    // the tie-break.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    std::vector<rcalllog> sorted;
    sorted.reserve(size_t(count));
    for (int i : order)
        sorted.push_back(std::move(log.Records[size_t(i)]));
    std::move(sorted.begin(), sorted.end(), log.Records.begin());
}

} // namespace

bool CallLogView::SortBy(int column)
{
    // Returns false and does nothing when the column already is the sort column, is a time, finish
    // or volume column, or is out of range.
    if (column == m_sortColumn || column == ColumnTime || column == ColumnFinish ||
        column == ColumnReceived || column == ColumnSent || column < 0 || column >= ColumnCount)
        return false;
    m_sortColumn = column;

    CallLogTable &log = m_work.CallLog();
    const int count = qMin(int(log.Count), CallLogTable::Capacity);
    // With fewer than two records there is nothing to reorder, but the mark has changed, so true.
    if (count < 2)
        return true;

    auto entry = [&log](int i) -> const rcalllog & { return log.Records[size_t(i)]; };
    switch (column) {
    case ColumnUser: {
        std::vector<QByteArray> keys(static_cast<size_t>(count));
        // Users are compared as UTF-8 bytes, so the order is by byte value and case-sensitive, not
        // by locale.
        for (int i = 0; i < count; ++i)
            keys[size_t(i)] = entry(i).LogUser.toUtf8();
        SortLog(log, count, keys);
        break;
    }
    case ColumnConnection: {
        std::array<QByteArray, 256> names;
        // Provider names are built once for every index, then each entry looks its name up by its
        // provider value.
        for (int p = 0; p < ProviderTable::Capacity; ++p)
            names[size_t(p)] = ProviderName(p).toUtf8();
        std::vector<QByteArray> keys(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            keys[size_t(i)] = names[entry(i).LogProvider];
        SortLog(log, count, keys);
        break;
    }
    case ColumnDate: {
        std::vector<qint64> keys(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            keys[size_t(i)] = StampDay(entry(i).StartStamp);
        SortLog(log, count, keys);
        break;
    }
    case ColumnDuration: {
        std::vector<qint32> keys(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            keys[size_t(i)] = entry(i).LogDuration;
        SortLog(log, count, keys);
        break;
    }
    case ColumnTariff: {
        std::array<QByteArray, 256> names;
        // Names for ids 0 .. 255 are built once instead of searching per entry; ids with no tariff
        // sort under the "-unknown-" text.
        for (int id = 0; id < 256; ++id) {
            const int t = FindTariffById(id);
            names[size_t(id)] = (t < 0 ? CallLogTexts::UnknownTariff()
                                       : m_work.Tariffs().Records[size_t(t)].TariffName)
                                    .toUtf8();
        }
        std::vector<QByteArray> keys(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            keys[size_t(i)] = names[entry(i).LogTariff];
        SortLog(log, count, keys);
        break;
    }
    case ColumnCost: {
        std::vector<Money> keys(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            keys[size_t(i)] = entry(i).LogCost;
        SortLog(log, count, keys);
        break;
    }
    default:
        break;
    }
    return true;
}

void CallLogView::Forget(rcalllog &entry, QList<SegmentId> &volumes) const
{
    // The segment is recorded by start stamp, provider name and user before the provider value is
    // overwritten, since afterwards the name can no longer be found.
    volumes.append({entry.StartStamp, ProviderName(entry.LogProvider), entry.LogUser});
    // The record stays in the table, only marked as deleted.
    entry.LogProvider = rcalllog::DeletedProvider;
}

int CallLogView::DeleteRows(const QList<int> &rows)
{
    CallLogTable &log = m_work.CallLog();
    QList<SegmentId> volumes;
    int marked = 0;
    for (int row : rows) {
        const int index = LogIndex(row);
        if (index < 0 || index >= int(log.Count))
            continue;
        rcalllog &e = log.Records[size_t(index)];
        // Entries already marked are skipped, so each is counted and forgotten once.
        if (e.LogProvider < rcalllog::DeletedProvider) {
            Forget(e, volumes);
            ++marked;
        }
    }
    // The usage store is told once, with all collected segments together.
    m_work.ForgetUsage(volumes);
    return marked;
}

int CallLogView::DeleteAllShown()
{
    CallLogTable &log = m_work.CallLog();
    const int count = qMin(int(log.Count), CallLogTable::Capacity);
    // Walks the whole log with the current filter rather than the rows, so it marks what passes
    // the filter now, even if the rows were built under an older filter.
    const EntryFilter filter(m_filter);
    QList<SegmentId> volumes;
    int marked = 0;
    for (int i = 0; i < count; ++i) {
        rcalllog &e = log.Records[size_t(i)];
        if (filter.Passes(e)) {
            Forget(e, volumes);
            ++marked;
        }
    }
    m_work.ForgetUsage(volumes);
    // The count of entries marked by this call.
    return marked;
}
