/*
 * Turns the entries that a view's filters pass into CSV or JSON bytes for export. Both writers
 * walk the log through ForEachShown, which builds one EntryFilter from the view's filter and hands
 * each passing entry to a callback together with its log index. Tariff names come from the view's
 * tariff lookup by id, and provider names from the view. CSV rows are UTF-8 with comma-separated
 * fields, and the JSON is an indented array with one object per entry.
 */
#include "base/calllog/logexport.h"

#include "base/core/csvfield.h"
#include "base/core/stampkey.h"
#include "base/core/workspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The filtered entries in log order.
template <typename Visit> void ForEachShown(const CallLogView &view, Visit visit)
{
    const CallLogTable &log = view.Work().CallLog();
    // Clamping to the table capacity keeps a stored Count that is larger than the array from
    // reading past it. A zero or negative count gives no passes.
    const int count = qMin(int(log.Count), CallLogTable::Capacity);
    // The filter turns the range into day numbers once, so the loop below only compares numbers.
    const EntryFilter filter(view.Filter());
    for (int i = 0; i < count; ++i) {
        const rcalllog &e = log.Records[size_t(i)];
        if (filter.Passes(e))
            visit(i, e);
    }
}

QString TariffName(const CallLogView &view, const rcalllog &e)
{
    // A tariff id that matches no tariff gives an empty name here rather than an index error.
    const int t = view.FindTariffById(e.LogTariff);
    return t < 0 ? QString() : view.Work().Tariffs().Records[size_t(t)].TariffName;
}

} // namespace

QString StampIsoText(const CallStamp &stamp)
{
    // Today the export shows the stamps as the stored rows key them.
    return StampKeyText(stamp);
}

QByteArray LogEntriesCsv(const CallLogView &view)
{
    // The header names must stay in the same order as the fields list below, or columns and values
    // drift apart.
    QByteArray out = "Index,Start,End,DurationSeconds,TariffId,Tariff,Cost,Provider,User\r\n";
    ForEachShown(view, [&](int index, const rcalllog &e) {
        // Only the free-text fields go through CsvField for quoting. The numbers, the money and
        // the stamps are written as they come. The index is the entry's log index, not its row in
        // the view.
        const QStringList fields = {
            QString::number(index),       StampIsoText(e.StartStamp),
            StampIsoText(e.EndStamp),     QString::number(e.LogDuration),
            QString::number(e.LogTariff), CsvField(TariffName(view, e)),
            MoneyToFixed(e.LogCost, 4),   CsvField(view.ProviderName(e.LogProvider)),
            CsvField(e.LogUser),
        };
        out += fields.join(u',').toUtf8();
        out += "\r\n";
    });
    return out;
}

QByteArray LogEntriesJson(const CallLogView &view)
{
    QJsonArray entries;
    ForEachShown(view, [&](int index, const rcalllog &e) {
        const QString tariff = TariffName(view, e);
        // The tariff is written as JSON null rather than an empty string when no tariff has the
        // id. This keeps a tariff whose name is empty apart from no tariff at all, which is why
        // FindTariffById is asked a second time.
        entries.append(QJsonObject{
            {QStringLiteral("index"), index},
            {QStringLiteral("start"), StampIsoText(e.StartStamp)},
            {QStringLiteral("end"), StampIsoText(e.EndStamp)},
            {QStringLiteral("durationSeconds"), e.LogDuration},
            {QStringLiteral("tariffId"), e.LogTariff},
            {QStringLiteral("tariff"),
             view.FindTariffById(e.LogTariff) < 0 ? QJsonValue() : QJsonValue(tariff)},
            {QStringLiteral("cost"), MoneyToFixed(e.LogCost, 4)},
            {QStringLiteral("provider"), view.ProviderName(e.LogProvider)},
            {QStringLiteral("user"), e.LogUser},
        });
    });
    return QJsonDocument(entries).toJson(QJsonDocument::Indented);
}
