/*
 * Turns a JSON phone book into a SimulatedPhoneBook, checking every key and value, and supplies
 * the standard dial script and the built-in demo book. The helpers in the anonymous namespace
 * throw a Fault whose text starts with the place of the fault, such as "entries[1].dial[0]: ...".
 * ParseSimulatedPhoneBook is the only place that catches it. A failed parse therefore leaves the
 * caller's book as it was and hands the text back in `error`. LoadSimulatedPhoneBook reads a file
 * first and adds its path to that text. Absent optional keys take defaults, and unknown keys are
 * refused.
 */
#include "base/dialup/simulatedphonebook.h"

#include "base/core/wholenumber.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <limits>

namespace {

// All messages share the "SimulatedPhoneBook" translation context, whichever helper raises them.
QString Tr(const char *text)
{
    return QCoreApplication::translate("SimulatedPhoneBook", text);
}

// A parse fault: where it is and what is wrong.
struct Fault
{
    // The text already carries its place, as put there by At.
    QString Text;
};

QString At(const QString &where, const QString &text)
{
    // Top-level checks pass an empty place, so their message stands bare; "entries[0]" with "must
    // be an object" gives "entries[0]: must be an object".
    return where.isEmpty() ? text : where + QStringLiteral(": ") + text;
}

// Refusing unknown keys makes a misspelt key fail the load instead of being silently ignored; the
// first stranger met ends the parse.
void CheckKeys(const QJsonObject &object, const QSet<QString> &allowed, const QString &where)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!allowed.contains(it.key()))
            throw Fault{At(where, Tr("unknown key \"%1\"").arg(it.key()))};
    }
}

QJsonObject ObjectAt(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        throw Fault{At(where, Tr("must be an object"))};
    return value.toObject();
}

// An absent key reads as an empty list, so missing lists simply add nothing; a present value that
// is not a list is a fault.
QJsonArray ArrayAt(const QJsonObject &object, const QString &key, const QString &where)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        throw Fault{At(where, Tr("\"%1\" must be a list").arg(key))};
    return value.toArray();
}

// An absent key returns `fallback` without the `minimum` check, which is how DisappearMs keeps -1
// while any written value must be at least 0. A value that is not a JSON number fails, and the
// number is checked by WholeNumberIn against the int range, so the cast below cannot overflow.
int IntAt(const QJsonObject &object, const QString &key, const QString &where, int fallback,
          int minimum = std::numeric_limits<int>::min())
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return fallback;
    const std::optional<qint64> number =
        value.isDouble() ? WholeNumberIn(value.toDouble(), std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max())
                         : std::nullopt;
    if (!number)
        throw Fault{At(where, Tr("\"%1\" must be a whole number").arg(key))};
    if (*number < minimum)
        throw Fault{At(where, Tr("\"%1\" must be at least %2").arg(key).arg(minimum))};
    return int(*number);
}

bool BoolAt(const QJsonObject &object, const QString &key, const QString &where, bool fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return fallback;
    if (!value.isBool())
        throw Fault{At(where, Tr("\"%1\" must be true or false").arg(key))};
    return value.toBool();
}

// With `required`, an absent key or an empty text fails. Without it, absence gives an empty
// string, an explicit "" is accepted, and a non-text value still fails.
QString StringAt(const QJsonObject &object, const QString &key, const QString &where, bool required)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() && !required)
        return {};
    if (!value.isString() || (required && value.toString().isEmpty()))
        throw Fault{At(where, Tr("\"%1\" must be a non-empty text").arg(key))};
    return value.toString();
}

// `where` names the list, e.g. "entries[0].dial", so each step's faults read "entries[0].dial[2]:
// ...".
QList<SimulatedStep> ParseSteps(const QJsonArray &array, const QString &where)
{
    QList<SimulatedStep> steps;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString here = QStringLiteral("%1[%2]").arg(where).arg(i);
        const QJsonObject object = ObjectAt(array.at(i), here);
        CheckKeys(object,
                  {QStringLiteral("state"), QStringLiteral("error"), QStringLiteral("delay_ms")},
                  here);
        // "state" has no default; without this check IntAt would quietly give state 0, while
        // "error" and "delay_ms" do default to 0.
        if (!object.contains(QStringLiteral("state")))
            throw Fault{At(here, Tr("\"state\" is missing"))};
        SimulatedStep step;
        step.State = IntAt(object, QStringLiteral("state"), here, 0, 0);
        step.Error = IntAt(object, QStringLiteral("error"), here, 0, 0);
        step.DelayMs = IntAt(object, QStringLiteral("delay_ms"), here, 0, 0);
        steps.append(step);
    }
    return steps;
}

// A number from 0 to 0xFFFFFFFF is taken as the raw flag mask. A list is ORed name by name, so a
// repeated name does no harm and an empty list gives 0. A non-text element reads as an empty
// string, fails the name match and is reported as "?".
quint32 ParseFlags(const QJsonValue &value, const QString &where)
{
    if (value.isDouble()) {
        const std::optional<qint64> number = WholeNumberIn(value.toDouble(), 0, 0xFFFFFFFF);
        if (!number)
            throw Fault{At(where, Tr("must be a flag number or a list of flag names"))};
        return quint32(*number);
    }
    if (!value.isArray())
        throw Fault{At(where, Tr("must be a flag number or a list of flag names"))};
    quint32 flags = 0;
    for (const QJsonValue &name : value.toArray()) {
        const QString text = name.toString();
        if (text == QLatin1String("modem"))
            flags |= ConnectionFlag::Modem;
        else if (text == QLatin1String("lan"))
            flags |= ConnectionFlag::Lan;
        else if (text == QLatin1String("proxy"))
            flags |= ConnectionFlag::Proxy;
        else if (text == QLatin1String("service"))
            flags |= ConnectionFlag::ServiceInstalled;
        else
            throw Fault{At(where, Tr("unknown flag \"%1\" (modem, lan, proxy, service)")
                                      .arg(name.isString() ? text : QStringLiteral("?")))};
    }
    return flags;
}

// Entries and outside connections keep their file order; keys absent at the top level leave the
// struct's defaults (service running, connected, modem and service flags).
SimulatedPhoneBook ParseBook(const QJsonObject &root)
{
    SimulatedPhoneBook book;
    CheckKeys(root,
              {QStringLiteral("entries"), QStringLiteral("outside_connections"),
               QStringLiteral("service_running"), QStringLiteral("connected"),
               QStringLiteral("flags"), QStringLiteral("error_texts")},
              QString());

    const QJsonArray entries = ArrayAt(root, QStringLiteral("entries"), QString());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString here = QStringLiteral("entries[%1]").arg(i);
        const QJsonObject object = ObjectAt(entries.at(i), here);
        CheckKeys(object,
                  {QStringLiteral("name"), QStringLiteral("user_name"),
                   QStringLiteral("password_stored"), QStringLiteral("dial"),
                   QStringLiteral("dial_result"), QStringLiteral("rx_bytes_per_second"),
                   QStringLiteral("tx_bytes_per_second")},
                  here);
        SimulatedEntry entry;
        entry.Name = StringAt(object, QStringLiteral("name"), here, true);
        entry.Params.UserName = StringAt(object, QStringLiteral("user_name"), here, false);
        entry.Params.PasswordStored =
            BoolAt(object, QStringLiteral("password_stored"), here, false);
        entry.DialResult = IntAt(object, QStringLiteral("dial_result"), here, 0, 0);
        entry.ReceivedPerSecond = IntAt(object, QStringLiteral("rx_bytes_per_second"), here, 0, 0);
        entry.SentPerSecond = IntAt(object, QStringLiteral("tx_bytes_per_second"), here, 0, 0);
        // An explicit "dial": [] gives an entry with no steps at all, unlike an absent key, which
        // gives the standard script.
        if (object.contains(QStringLiteral("dial"))) {
            entry.Dial = ParseSteps(ArrayAt(object, QStringLiteral("dial"), here),
                                    here + QStringLiteral(".dial"));
        } else {
            entry.Dial = StandardDialScript();
        }
        book.Entries.append(entry);
    }

    const QJsonArray outside = ArrayAt(root, QStringLiteral("outside_connections"), QString());
    for (qsizetype i = 0; i < outside.size(); ++i) {
        const QString here = QStringLiteral("outside_connections[%1]").arg(i);
        const QJsonObject object = ObjectAt(outside.at(i), here);
        CheckKeys(object,
                  {QStringLiteral("entry"), QStringLiteral("appear_ms"),
                   QStringLiteral("disappear_ms"), QStringLiteral("states")},
                  here);
        SimulatedOutside connection;
        connection.Entry = StringAt(object, QStringLiteral("entry"), here, true);
        connection.AppearMs = IntAt(object, QStringLiteral("appear_ms"), here, 0, 0);
        // An explicit "disappear_ms" equal to "appear_ms" passes, so the connection disappears at
        // the moment it appears.
        connection.DisappearMs = IntAt(object, QStringLiteral("disappear_ms"), here, -1, 0);
        if (connection.DisappearMs >= 0 && connection.DisappearMs < connection.AppearMs)
            throw Fault{At(here, Tr("\"disappear_ms\" comes before \"appear_ms\""))};
        if (object.contains(QStringLiteral("states"))) {
            connection.States = ParseSteps(ArrayAt(object, QStringLiteral("states"), here),
                                           here + QStringLiteral(".states"));
        } else {
            // Without "states" an outside connection reaches Connected at once, with no error and
            // no delay.
            connection.States = {{DialState::Connected, 0, 0}};
        }
        book.Outside.append(connection);
    }

    book.ServiceRunning = BoolAt(root, QStringLiteral("service_running"), QString(), true);
    book.Connected = BoolAt(root, QStringLiteral("connected"), QString(), true);
    if (root.contains(QStringLiteral("flags")))
        book.Flags = ParseFlags(root.value(QStringLiteral("flags")), QStringLiteral("flags"));

    const QJsonValue texts = root.value(QStringLiteral("error_texts"));
    if (!texts.isUndefined()) {
        const QJsonObject object = ObjectAt(texts, QStringLiteral("error_texts"));
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool ok = false;
            // Keys must read as whole numbers above 0, so "0", "-3" and "abc" are refused. Keys
            // such as "7" and "07" both give 7, and the later one wins in the hash.
            const int code = it.key().toInt(&ok);
            const QString here = QStringLiteral("error_texts.%1").arg(it.key());
            if (!ok || code <= 0)
                throw Fault{At(here, Tr("the key must be an error number above 0"))};
            if (!it.value().isString())
                throw Fault{At(here, Tr("must be a text"))};
            book.ErrorTexts.insert(code, it.value().toString());
        }
    }
    return book;
}

} // namespace

// The first step comes at once and the delays add up to 300+300+400+300+300+400 = 2000 ms, so a
// standard dial is connected two seconds after it starts.
QList<SimulatedStep> StandardDialScript()
{
    return {
        {DialState::OpeningPort, 0, 0},        {DialState::PortOpened, 0, 300},
        {DialState::ConnectingDevice, 0, 300}, {DialState::DeviceConnected, 0, 400},
        {DialState::Authenticating, 0, 300},   {DialState::Authenticated, 0, 300},
        {DialState::Connected, 0, 400},
    };
}

SimulatedPhoneBook DemoPhoneBook()
{
    SimulatedPhoneBook book;
    SimulatedEntry mobile;
    mobile.Name = QStringLiteral("Demo Mobile");
    mobile.Params = {QStringLiteral("demo"), true};
    mobile.Dial = StandardDialScript();
    // A phone browsing: 40 KB/s down, 6 KB/s up; the line streaming.
    mobile.ReceivedPerSecond = 40 * 1024;
    mobile.SentPerSecond = 6 * 1024;
    SimulatedEntry dsl;
    dsl.Name = QStringLiteral("Demo DSL");
    dsl.Params = {QStringLiteral("demo@dsl.example"), true};
    dsl.Dial = StandardDialScript();
    // 250 × 1024 = 256000 bytes per second down and 25 × 1024 = 25600 up, about six times the
    // mobile entry's rates.
    dsl.ReceivedPerSecond = 250 * 1024;
    dsl.SentPerSecond = 25 * 1024;
    // Outside stays empty and the other members keep their defaults, so the demo shows only the
    // program's own dials.
    book.Entries = {mobile, dsl};
    return book;
}

bool ParseSimulatedPhoneBook(const QByteArray &json, SimulatedPhoneBook &book, QString &error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = Tr("not valid JSON: %1 at character %2")
                    .arg(parseError.errorString())
                    .arg(parseError.offset);
        return false;
    }
    // Valid JSON whose top level is a list or a bare value is refused here, before ParseBook could
    // misread it.
    if (!document.isObject()) {
        error = Tr("the file must hold one JSON object");
        return false;
    }
    try {
        // The book is assigned only after ParseBook returns, so a Fault thrown midway leaves the
        // caller's book unchanged.
        book = ParseBook(document.object());
    } catch (const Fault &fault) {
        error = fault.Text;
        return false;
    }
    // On success `error` is emptied, so a caller may test either the return value or the text.
    error.clear();
    return true;
}

bool LoadSimulatedPhoneBook(const QString &path, SimulatedPhoneBook &book, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // QFile's errorString supplies the reason, such as a missing file or a denied permission.
        error = Tr("Cannot read the simulated phone book \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    QString fault;
    if (!ParseSimulatedPhoneBook(file.readAll(), book, fault)) {
        // The parse message keeps its own place prefix, giving e.g. "The simulated phone book
        // "x.json" is not usable: entries[1]: ...".
        error = Tr("The simulated phone book \"%1\" is not usable: %2").arg(path, fault);
        return false;
    }
    error.clear();
    return true;
}
