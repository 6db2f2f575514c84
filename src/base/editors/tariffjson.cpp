/*
 * Writes a tariff table as a JSON document and reads one back as appended tariffs. Export writes
 * each used record through ToJson with ISO days, under a format name and version. Import checks
 * the header and the room left in the table. For each entry, an EntryReader walks the record's
 * fields through rtariff::VisitFields, and ReadEntry adds range and editor checks. StoreTariff
 * then stores the entry as a new tariff in a copy of the table. The copy and the counter replace
 * the caller's only when every entry passes; the first error ends the import, and conflicts become
 * warnings.
 */
#include "base/editors/tariffjson.h"

#include "base/core/dateserial.h"
#include "base/core/money.h"
#include "base/core/recordjson.h"
#include "base/editors/tariffrules.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

const QString FormatName = QStringLiteral("tollbeam-tariffs");
constexpr int FormatVersion = 1;

QString Tr(const char *text)
{
    return QCoreApplication::translate("TariffJson", text);
}

// Numbers an import takes in a narrower range than their field's type holds.
struct ImportRange
{
    const char *Field;
    qint64 Low;
    qint64 High;
};
// Fields named here are checked against these bounds instead of their type's limits. RangeOf finds
// them by strcmp on the field list's name, so the spelling must match exactly.
constexpr ImportRange NarrowRanges[] = {
    {"StartTime", 0, LastSecondOfDay},
    {"EndTime", 0, LastSecondOfDay},
    {"ChargeUnit", TariffUnit::PerMinute, TariffUnit::PerPulse},
    {"ChargeType", TariffCharge::Incremental, TariffCharge::Single},
    {"MinChargeStart", 0, INT32_MAX},
    {"MinChargeDuration", 0, INT32_MAX},
    {"WhenKind", TariffWhen::First, TariffWhen::Last},
};

template <typename T> std::pair<qint64, qint64> RangeOf(const RecordField &f)
{
    for (const ImportRange &range : NarrowRanges) {
        if (std::strcmp(range.Field, f.Name) == 0)
            return {range.Low, range.High};
    }
    // Example: an unlisted quint8 field is checked against 0..255.
    return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

// Reads the fields of one entry into a record, walking the tariff's field
// list; the id and the usage totals are the program's and are not read. The
// first failure is kept in Error.
class EntryReader
{
public:
    explicit EntryReader(const QJsonObject &object) : m_object(object) {}

    QString Error;

    // Called once per field. The field's C++ type picks the reader, and a failed read leaves the
    // value untouched and only records the error.
    template <typename T> void operator()(const RecordField &f, T &value)
    {
        if (f.Has(FieldFlag::Id) || f.Has(FieldFlag::Usage))
            return;
        if constexpr (std::is_same_v<T, QString>) {
            if (const auto text = Text(f.Name))
                value = *text;
        } else if constexpr (std::is_same_v<T, Money>) {
            if (const auto amount = Amount(f.Name))
                value = *amount;
        } else if constexpr (std::is_same_v<T, double>) {
            // The tariff's only dates are whole days.
            Q_ASSERT(f.Has(FieldFlag::Day));
            if (const auto date = Date(f.Name))
                value = *date;
        } else {
            static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>,
                          "the tariff file reads texts, amounts, dates and whole numbers");
            const auto [low, high] = RangeOf<T>(f);
            if (const auto number = Integer(f.Name, low, high, !f.Has(FieldFlag::Optional)))
                value = T(*number);
        }
    }

private:
    std::optional<qint64> Integer(const char *name, qint64 low, qint64 high, bool required)
    {
        const QJsonValue v = m_object.value(QLatin1String(name));
        // An absent optional field reads as 0, not as the field's current value. An absent
        // required field is not a double, so it gets the missing-or-not-a-number message.
        if (v.isUndefined() && !required)
            return 0;
        if (!v.isDouble()) {
            Fail(name, Tr("is missing or not a number"));
            return std::nullopt;
        }
        const double d = v.toDouble();
        // Fractions and out-of-range values are refused while still doubles, before the cast. For
        // example, 3.5 fails, and so does a StartTime above LastSecondOfDay.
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
        // Strings are parsed with a dot as the decimal separator. A JSON number is taken only when
        // finite and below 1e14 in size; infinities, NaN and larger numbers fall to the
        // not-an-amount message.
        if (v.isString())
            m = ParseMoney(v.toString(), u'.');
        else if (v.isDouble() && std::isfinite(v.toDouble()) && std::fabs(v.toDouble()) < 1e14)
            m = MoneyFromDouble(v.toDouble());
        if (!m) {
            // Digits that money cannot hold are an amount, only too large.
            static const QRegularExpression digits(QStringLiteral("^\\s*\\d+(\\.\\d*)?\\s*$"));
            // A string of plain digits that ParseMoney gave no value for, such as thirty digits,
            // gets the too-large message rather than the not-an-amount one.
            if (v.isString() && digits.match(v.toString()).hasMatch())
                Fail(name, Tr("is beyond the largest amount a tariff takes (%1)")
                               .arg(MoneyToFixed(MaxPriceAmount)));
            else
                Fail(name, Tr("is missing or not an amount"));
            return std::nullopt;
        }
        if (*m < 0) {
            Fail(name, Tr("must not be negative"));
            return std::nullopt;
        }
        // Beyond this no tariff means anything, and a few seconds of it would
        // pass the range of money.
        if (*m > MaxPriceAmount) {
            Fail(name, Tr("is beyond the largest amount a tariff takes (%1)")
                           .arg(MoneyToFixed(MaxPriceAmount)));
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
        // Both null and a missing key mean no date and give serial 0.
        if (v.isNull() || v.isUndefined())
            return 0.0;
        // A non-string gets an invalid QDate, so it fails with the same message as a badly formed
        // date string.
        const QDate date = v.isString() ? QDate::fromString(v.toString(), Qt::ISODate) : QDate();
        if (!date.isValid()) {
            Fail(name, Tr("must be an ISO date (yyyy-mm-dd) or null"));
            return std::nullopt;
        }
        return DateToSerial(date);
    }

    void Fail(const char *name, const QString &what)
    {
        // Only the first failure is kept. Later fields are still visited, but their messages are
        // dropped.
        if (Error.isEmpty())
            Error = QLatin1String(name) + u' ' + what;
    }

    QJsonObject m_object;
};

// The entry as a tariff record, or nothing with the reason in `error`.
std::optional<rtariff> ReadEntry(const QJsonObject &object, QString &error)
{
    EntryReader in(object);
    rtariff r;
    rtariff::VisitFields(r, in);
    // r is discarded whenever Error is set, whatever fields were read into it.
    if (!in.Error.isEmpty()) {
        error = in.Error;
        return std::nullopt;
    }
    // A pulse needs a length; the other units set their own.
    if (r.ChargeUnit == TariffUnit::PerPulse && r.UnitSeconds < 1)
        error = Tr("UnitSeconds of a per-pulse tariff must be 1 or more");
    // The number of kinds 2 to 5 must be one the rule can hold.
    switch (r.WhenKind) {
    case TariffWhen::Weekdays:
        // 127 is the largest value seven bits hold; 0 would select no day.
        if (r.WhenValue < 1 || r.WhenValue > 127)
            error = Tr("WhenValue of a weekday rule must be a set from 1 to 127");
        break;
    case TariffWhen::DayOfMonth:
        if (r.WhenValue < 1 || r.WhenValue > 31)
            error = Tr("WhenValue of a day-of-month rule must be from 1 to 31");
        break;
    case TariffWhen::Month:
        if (r.WhenValue < 1 || r.WhenValue > 12)
            error = Tr("WhenValue of a month rule must be from 1 to 12");
        break;
    case TariffWhen::Year:
        if (r.WhenValue < 1 || r.WhenValue > 9999)
            error = Tr("WhenValue of a year rule must be a year");
        break;
    }
    if (!error.isEmpty())
        return std::nullopt;
    // The editor's own checks run last: a name, a start before the end, and an ascending date
    // range. A file therefore cannot bring in a tariff the editor would refuse.
    const TariffProblem problem = CheckTariff(TariffDraft::FromRecord(r));
    if (problem != TariffProblem::None) {
        error = TariffProblemText(problem);
        return std::nullopt;
    }
    return r;
}

} // namespace

QJsonDocument TariffsToJson(const TariffTable &table)
{
    QJsonArray tariffs;
    // Only the used slots are written, with the count clamped to Capacity.
    const int count = qMin(int(table.Count), TariffTable::Capacity);
    for (int i = 0; i < count; ++i)
        tariffs.append(ToJson(table.Records[size_t(i)], JsonDays::Iso));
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
        // format and version may be left out, but when present they must match. A non-string
        // format reads as empty text and fails. toInt gives -1 for anything that is not an
        // integer, so such a version fails too.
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
        // A bare array is taken as the tariff list, without format or version checks.
        entries = doc.array();
    } else {
        result.Error = Tr("the document holds no tariff list");
        return result;
    }

    // Example: if Capacity were 100 and Count 95, room would be 5, and a file of 6 entries would
    // be refused before any entry is read.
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
        std::optional<rtariff> parsed = ReadEntry(entries[i].toObject(), error);
        if (!parsed) {
            result.Error = where + QStringLiteral(": ") + error;
            return result;
        }
        const TariffDraft draft = TariffDraft::FromRecord(*parsed);
        // The search runs on the working copy, so entries earlier in the same file count too. A
        // skip of -1 checks every record.
        const int other = FindConflictingTariff(*work, draft, -1);
        if (other >= 0) {
            warnings.append(
                Tr("%1 (\"%2\") is defined for the same time and days as \"%3\"")
                    .arg(where, draft.Name, work->Records[size_t(other)].TariffName.trimmed()));
        }
        // The entry's fields go into the free slot, whose unnamed bytes stay;
        // the editor then stores the tariff over them as a new one: a new id,
        // no usage, the name cut to fit, the seconds the unit sets.
        rtariff &slot = work->Records[size_t(work->Count)];
        parsed->Raw = slot.Raw;
        slot = *parsed;
        ++counter;
        // StoreTariff appends at Count, which is the slot just filled, then advances Count and
        // makes that slot current. The room check above means it has space here.
        StoreTariff(*work, draft, true, quint16(counter));
    }
    // StoreTariff made each appended tariff current in the copy, so the caller's current index is
    // put back.
    const quint16 current = table.Current;
    table = *work;
    table.Current = current;
    // Like the table, the counter is written back only when every entry passed.
    lastTariffIdNumber = counter;
    result.Ok = true;
    result.Imported = int(entries.size());
    result.Warnings = warnings;
    return result;
}
