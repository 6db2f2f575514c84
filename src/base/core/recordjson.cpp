/*
 * Turns each record into a JSON object by walking its field list with JsonWriter, which inserts
 * every field under its name. Value picks the JSON form from the field's C++ type at compile time.
 * RecordJson builds the writer, runs the record's VisitFields and returns the object. The ToJson
 * overloads only choose the record type, and only the tariff overload passes a day mode.
 */
#include "base/core/recordjson.h"

#include "base/core/dateserial.h"

#include <type_traits>

namespace {

// Writes each field of a record's field list under its name.
class JsonWriter
{
public:
    explicit JsonWriter(JsonDays days) : m_days(days) {}

    template <typename T> void operator()(const RecordField &f, const T &value)
    {
        m_object.insert(QLatin1String(f.Name), Value(f, value));
    }

    QJsonObject Object() const { return m_object; }

private:
    template <typename T> QJsonValue Value(const RecordField &f, const T &value) const
    {
        if constexpr (std::is_same_v<T, QString>) {
            // A set secret gives "***" and an unset one gives an empty string, so the stored text
            // is never copied out.
            if (f.Has(FieldFlag::Secret))
                return value.isEmpty() ? QString() : QStringLiteral("***");
            return value;
        } else if constexpr (std::is_same_v<T, bool>) {
            return value;
        } else if constexpr (std::is_same_v<T, Money>) {
            // Money is written as four-decimal text, 1500 becoming "0.1500", so no amount passes
            // through a JSON double.
            return MoneyToFixed(value, 4);
        } else if constexpr (std::is_same_v<T, double>) {
            // Only Day fields in Iso mode become dates, with 0 written as null; all other doubles
            // stay serial numbers.
            if (f.Has(FieldFlag::Day) && m_days == JsonDays::Iso) {
                if (value == 0)
                    return QJsonValue::Null;
                return SerialToDate(value).toString(Qt::ISODate);
            }
            return value;
        } else if constexpr (std::is_same_v<T, CallStamp>) {
            return StampToJson(value);
        } else {
            // Any other type must be an integer of at most 32 bits; qint64 holds every such value,
            // unsigned ones included.
            static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
            return qint64(value);
        }
    }

    JsonDays m_days;
    QJsonObject m_object;
};

template <typename R> QJsonObject RecordJson(const R &r, JsonDays days = JsonDays::Serial)
{
    JsonWriter writer(days);
    R::VisitFields(r, writer);
    return writer.Object();
}

} // namespace

QJsonArray StampToJson(const CallStamp &stamp)
{
    QJsonArray a;
    // Each stamp byte becomes an integer 0..255, in byte order.
    for (quint8 b : stamp.Bytes)
        a.append(int(b));
    return a;
}

QJsonObject ToJson(const rprovider &r)
{
    return RecordJson(r);
}

QJsonObject ToJson(const rcalllog &r)
{
    return RecordJson(r);
}

QJsonObject ToJson(const rtariff &r, JsonDays days)
{
    return RecordJson(r, days);
}

QJsonObject ToJson(const ralert &r)
{
    return RecordJson(r);
}

QJsonObject ToJson(const ruser &r)
{
    return RecordJson(r);
}
