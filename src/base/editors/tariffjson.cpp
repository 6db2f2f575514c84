#include "base/editors/tariffjson.h"

#include "base/core/dateserial.h"
#include "base/core/money.h"
#include "base/editors/tariffrules.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

namespace {

const QString FormatName = QStringLiteral("tollbeam-tariffs");
constexpr int FormatVersion = 1;

QString Tr(const char *text)
{
    return QCoreApplication::translate("TariffJson", text);
}

QJsonValue DateValue(double serial)
{
    if (serial == 0)
        return QJsonValue::Null;
    return SerialToDate(serial).toString(Qt::ISODate);
}

// Reads the fields of one entry; the first failure is kept in Error.
class EntryReader
{
public:
    explicit EntryReader(const QJsonObject &object) : m_object(object) {}

    QString Error;

    std::optional<qint64> Integer(const char *name, qint64 low, qint64 high, bool required = true)
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        if (v.isUndefined() && !required)
            return 0;
        if (!v.isDouble()) {
            Fail(name, Tr("is missing or not a number"));
            return std::nullopt;
        }
        const double d = v.toDouble();
        if (d != std::floor(d) || d < double(low) || d > double(high)) {
            Fail(name, Tr("must be a whole number from %1 to %2").arg(low).arg(high));
            return std::nullopt;
        }
        return qint64(d);
    }

    std::optional<Money> Amount(const char *name)
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        std::optional<Money> m;
        if (v.isString())
            m = ParseMoney(v.toString(), u'.');
        else if (v.isDouble() && std::isfinite(v.toDouble()) && std::fabs(v.toDouble()) < 1e14)
            m = MoneyFromDouble(v.toDouble());
        if (!m) {
            Fail(name, Tr("is missing or not an amount"));
            return std::nullopt;
        }
        if (*m < 0) {
            Fail(name, Tr("must not be negative"));
            return std::nullopt;
        }
        return m;
    }

    std::optional<QString> Text(const char *name)
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        if (!v.isString()) {
            Fail(name, Tr("is missing or not a text"));
            return std::nullopt;
        }
        return v.toString();
    }

    // An ISO date, or null / absent for no date (0).
    std::optional<double> Date(const char *name)
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        if (v.isNull() || v.isUndefined())
            return 0.0;
        const QDate date = v.isString() ? QDate::fromString(v.toString(), Qt::ISODate) : QDate();
        if (!date.isValid()) {
            Fail(name, Tr("must be an ISO date (yyyy-mm-dd) or null"));
            return std::nullopt;
        }
        return DateToSerial(date);
    }

private:
    void Fail(const char *name, const QString &what)
    {
        if (Error.isEmpty())
            Error = QLatin1String(name) + u' ' + what;
    }

    QJsonObject m_object;
};

struct ParsedTariff
{
    TariffDraft Draft;
    qint32 Spare = 0;
};

std::optional<ParsedTariff> ReadEntry(const QJsonObject &object, QString &error)
{
    EntryReader in(object);
    ParsedTariff p;
    TariffDraft &d = p.Draft;
    const auto name = in.Text("TariffName");
    const auto start = in.Integer("StartTime", 0, LastSecondOfDay);
    const auto end = in.Integer("EndTime", 0, LastSecondOfDay);
    const auto unit = in.Integer("ChargeUnit", TariffUnit::PerMinute, TariffUnit::PerPulse);
    const auto unitSeconds = in.Integer("UnitSeconds", INT32_MIN, INT32_MAX);
    const auto type = in.Integer("ChargeType", TariffCharge::Incremental, TariffCharge::Single);
    const auto unitCost = in.Amount("UnitCost");
    const auto minimum = in.Amount("MinimumCharge");
    const auto minStart = in.Integer("MinChargeStart", 0, INT32_MAX);
    const auto minDuration = in.Integer("MinChargeDuration", 0, INT32_MAX);
    const auto kind = in.Integer("WhenKind", TariffWhen::First, TariffWhen::Last);
    const auto value = in.Integer("WhenValue", INT32_MIN, INT32_MAX);
    const auto date = in.Date("WhenDate");
    const auto dateTo = in.Date("WhenDateTo");
    const auto spare = in.Integer("TariffSpare", INT32_MIN, INT32_MAX, false);
    if (!in.Error.isEmpty()) {
        error = in.Error;
        return std::nullopt;
    }
    // A pulse needs a length; the other units set their own.
    if (*unit == TariffUnit::PerPulse && *unitSeconds < 1)
        error = Tr("UnitSeconds of a per-pulse tariff must be 1 or more");
    // The number of kinds 2 to 5 must be one the rule can hold.
    switch (*kind) {
    case TariffWhen::Weekdays:
        if (*value < 1 || *value > 127)
            error = Tr("WhenValue of a weekday rule must be a set from 1 to 127");
        break;
    case TariffWhen::DayOfMonth:
        if (*value < 1 || *value > 31)
            error = Tr("WhenValue of a day-of-month rule must be from 1 to 31");
        break;
    case TariffWhen::Month:
        if (*value < 1 || *value > 12)
            error = Tr("WhenValue of a month rule must be from 1 to 12");
        break;
    case TariffWhen::Year:
        if (*value < 1 || *value > 9999)
            error = Tr("WhenValue of a year rule must be a year");
        break;
    }
    if (!error.isEmpty())
        return std::nullopt;
    d.Name = *name;
    d.StartTime = int(*start);
    d.EndTime = int(*end);
    d.ChargeUnit = int(*unit);
    d.UnitSeconds = UnitSecondsFor(d.ChargeUnit, int(*unitSeconds));
    d.ChargeType = int(*type);
    d.UnitCost = *unitCost;
    d.MinimumCharge = *minimum;
    d.MinChargeStart = int(*minStart);
    d.MinChargeDuration = int(*minDuration);
    d.WhenKind = int(*kind);
    d.WhenValue = int(*value);
    d.WhenDate = *date;
    d.WhenDateTo = *dateTo;
    p.Spare = qint32(*spare);
    const TariffProblem problem = CheckTariff(d);
    if (problem != TariffProblem::None) {
        error = TariffProblemText(problem);
        return std::nullopt;
    }
    return p;
}

} // namespace

QJsonDocument TariffsToJson(const TariffTable &table)
{
    QJsonArray tariffs;
    const int count = qMin(int(table.Count), TariffTable::Capacity);
    for (int i = 0; i < count; ++i) {
        const rtariff &r = table.Records[size_t(i)];
        tariffs.append(QJsonObject{
            {QStringLiteral("TariffId"), r.TariffId},
            {QStringLiteral("TariffName"), r.TariffName},
            {QStringLiteral("StartTime"), r.StartTime},
            {QStringLiteral("EndTime"), r.EndTime},
            {QStringLiteral("ChargeUnit"), r.ChargeUnit},
            {QStringLiteral("UnitSeconds"), r.UnitSeconds},
            {QStringLiteral("ChargeType"), r.ChargeType},
            {QStringLiteral("UnitCost"), MoneyToFixed(r.UnitCost, 4)},
            {QStringLiteral("MinimumCharge"), MoneyToFixed(r.MinimumCharge, 4)},
            {QStringLiteral("MinChargeStart"), r.MinChargeStart},
            {QStringLiteral("MinChargeDuration"), r.MinChargeDuration},
            {QStringLiteral("WhenKind"), r.WhenKind},
            {QStringLiteral("WhenValue"), r.WhenValue},
            {QStringLiteral("WhenDate"), DateValue(r.WhenDate)},
            {QStringLiteral("WhenDateTo"), DateValue(r.WhenDateTo)},
            {QStringLiteral("TariffSpare"), r.TariffSpare},
            {QStringLiteral("UsedSeconds"), r.UsedSeconds},
            {QStringLiteral("UsedCost"), MoneyToFixed(r.UsedCost, 4)},
            {QStringLiteral("UsedCalls"), r.UsedCalls},
        });
    }
    return QJsonDocument(QJsonObject{
        {QStringLiteral("format"), FormatName},
        {QStringLiteral("version"), FormatVersion},
        {QStringLiteral("tariffs"), tariffs},
    });
}

TariffImportResult ImportTariffs(const QByteArray &json, TariffTable &table,
                                 int &lastTariffIdNumber)
{
    TariffImportResult result;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.Error = Tr("not a JSON document: %1 at offset %2")
                           .arg(parseError.errorString())
                           .arg(parseError.offset);
        return result;
    }
    QJsonArray entries;
    if (doc.isObject()) {
        const QJsonObject root = doc.object();
        const QJsonValue format = root.value(QStringLiteral("format"));
        if (!format.isUndefined() && format.toString() != FormatName) {
            result.Error = Tr("not a tariff table (format \"%1\")").arg(format.toString());
            return result;
        }
        const QJsonValue version = root.value(QStringLiteral("version"));
        if (!version.isUndefined() && version.toInt(-1) != FormatVersion) {
            result.Error = Tr("unsupported version %1").arg(version.toVariant().toString());
            return result;
        }
        if (!root.value(QStringLiteral("tariffs")).isArray()) {
            result.Error = Tr("the document holds no \"tariffs\" list");
            return result;
        }
        entries = root.value(QStringLiteral("tariffs")).toArray();
    } else if (doc.isArray()) {
        entries = doc.array();
    } else {
        result.Error = Tr("the document holds no tariff list");
        return result;
    }

    const int room = TariffTable::Capacity - qMin(int(table.Count), TariffTable::Capacity);
    if (entries.size() > room) {
        result.Error = Tr("%1 tariffs do not fit: the table has room for %2 more")
                           .arg(entries.size())
                           .arg(room);
        return result;
    }

    // Work on a copy so a refused file leaves the table and the counter alone.
    auto work = std::make_unique<TariffTable>(table);
    int counter = lastTariffIdNumber;
    QStringList warnings;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString where = Tr("tariff %1").arg(i + 1);
        if (!entries[i].isObject()) {
            result.Error = where + Tr(": not an object");
            return result;
        }
        QString error;
        const std::optional<ParsedTariff> parsed = ReadEntry(entries[i].toObject(), error);
        if (!parsed) {
            result.Error = where + QStringLiteral(": ") + error;
            return result;
        }
        const int other = FindConflictingTariff(*work, parsed->Draft, -1);
        if (other >= 0) {
            warnings.append(Tr("%1 (\"%2\") is defined for the same time and days as \"%3\"")
                                .arg(where, parsed->Draft.Name,
                                     work->Records[size_t(other)].TariffName.trimmed()));
        }
        ++counter;
        const int index = StoreTariff(*work, parsed->Draft, true, quint16(counter));
        work->Records[size_t(index)].TariffSpare = parsed->Spare;
    }
    const quint16 current = table.Current;
    table = *work;
    table.Current = current;
    lastTariffIdNumber = counter;
    result.Ok = true;
    result.Imported = int(entries.size());
    result.Warnings = warnings;
    return result;
}
