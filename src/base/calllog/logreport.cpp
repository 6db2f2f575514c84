/*
 * Builds the call-log report as a list of lines, and turns that list into CR LF-terminated UTF-8
 * text for a file. LogReportLines writes a header from today and the view's filter, then the
 * heading from LogReportHeading, then one tab-joined line for each entry that passes an
 * EntryFilter. It ends with eight totals lines taken from view.Totals(), which hold whatever the
 * last rebuild left there, not sums from this pass. The provider and user columns are left out
 * when the view filters by them. Both the heading and the entry lines apply that rule, so the two
 * must change together.
 */
#include "base/calllog/logreport.h"

#include "base/core/filewrite.h"
#include "base/core/workspace.h"

#include <QHash>

#include <array>

QString LogReportHeading(bool byProvider, bool byUser)
{
    // The doubled tabs follow the time and date fields, which are wider than the other columns.
    QString heading = QStringLiteral("Start\t\tDate\t\tEnd\t\tDate\t\tDuration\tTariff\tCost");
    if (!byProvider)
        heading += QStringLiteral("\tProvider");
    if (!byUser)
        heading += QStringLiteral("\tUser");
    return heading;
}

QStringList LogReportLines(const CallLogView &view, QDate today,
                           const CallLogView::Progress &progress)
{
    const Workspace &work = view.Work();
    const DisplayFormats &formats = work.Formats();
    const LogFilter &filter = view.Filter();
    const bool byProvider = filter.ByProvider();
    const bool byUser = filter.ByUser();

    QStringList lines;
    lines.append(QStringLiteral("Tollbeam - Call Log as at ") + formats.ShortDateText(today));
    lines.append(QStringLiteral("Log entries from: ") + formats.ShortDateText(filter.StartDate()) +
                 QStringLiteral(" to ") + formats.ShortDateText(filter.EndDate()));
    lines.append(QString());
    if (byProvider)
        lines.append(QStringLiteral("Provider:\t") + filter.Provider.Caption);
    if (byUser)
        lines.append(QStringLiteral("User:\t") + filter.User.Caption);
    lines.append(QString());
    lines.append(LogReportHeading(byProvider, byUser));
    lines.append(QString());

    // Tariff names by the id byte an entry holds; empty for no tariff.
    std::array<QString, 256> tariffNames;
    // Every possible id byte is resolved once up front, so each entry needs only an array index.
    // An id that matches no tariff reads "None".
    for (int id = 0; id < 256; ++id) {
        const int t = view.FindTariffById(id);
        tariffNames[size_t(id)] =
            t < 0 ? QStringLiteral("None") : work.Tariffs().Records[size_t(t)].TariffName;
    }

    // Logs hold few distinct days; each day's text is made once.
    QHash<quint32, QString> dateTexts;
    auto dateText = [&](const CallStamp &stamp) -> const QString & {
        // The key packs the day, the month and the two-digit year one byte each. For example, day
        // 2, month 3 and year 26 give 2 + 3·256 + 26·65536 = 1704706. Stamps that are no date
        // still get a key, and StampDateText makes their text.
        const quint32 key =
            quint32(stamp.Day()) | quint32(stamp.Month()) << 8 | quint32(stamp.Year2()) << 16;
        auto it = dateTexts.find(key);
        if (it == dateTexts.end())
            it = dateTexts.insert(key, formats.StampDateText(stamp));
        return *it;
    };

    const CallLogTable &log = work.CallLog();
    const int count = qMin(int(log.Count), CallLogTable::Capacity);
    const EntryFilter entryFilter(filter);
    const QChar tab = u'\t';
    for (int i = 0; i < count; ++i) {
        // Progress is called at log indexes 0, 100, 200 and so on, before filtering, so it counts
        // log entries rather than report lines.
        if (progress && i % 100 == 0)
            progress(i);
        const rcalllog &e = log.Records[size_t(i)];
        if (!entryFilter.Passes(e))
            continue;
        QString line;
        line.reserve(96);
        line += DisplayFormats::StampTimeText(e.StartStamp);
        line += tab;
        line += dateText(e.StartStamp);
        line += tab;
        line += DisplayFormats::StampTimeText(e.EndStamp);
        line += tab;
        line += dateText(e.EndStamp);
        line += tab;
        line += DisplayFormats::FormatLongDuration(e.LogDuration);
        line += tab;
        line += tariffNames[e.LogTariff];
        line += tab;
        line += formats.FormatNumber(e.LogCost);
        // These conditions must mirror those in LogReportHeading, or the values would sit under
        // the wrong column titles.
        if (!byProvider) {
            line += tab;
            line += view.ProviderName(e.LogProvider);
        }
        if (!byUser) {
            line += tab;
            line += e.LogUser;
        }
        lines.append(line);
    }

    lines.append(QString());
    static const char *const labels[] = {"Average Cost:\t",  "Average Call:\t", "Longest Call:\t",
                                         "Shortest Call:\t", "Calls Today:\t",  "Total Time:\t",
                                         "Total Items:\t",   "Total Cost:\t"};
    const LogTotals &totals = view.Totals();
    // The labels are indexed by slot minus one. The array has exactly eight labels to match
    // SlotCount.
    for (int slot = 1; slot <= LogTotals::SlotCount; ++slot)
        lines.append(QString::fromLatin1(labels[slot - 1]) + totals.Value(slot));
    return lines;
}

QByteArray LogReportText(const QStringList &lines)
{
    QByteArray text;
    // The reserve is only a size guess, so longer lines just grow the buffer.
    text.reserve(lines.size() * 80);
    for (const QString &line : lines) {
        text += line.toUtf8();
        text += "\r\n";
    }
    return text;
}

SaveResult WriteLogReportFile(const QString &fileName, const QStringList &lines)
{
    return WriteFileWhole(fileName, LogReportText(lines), false);
}
