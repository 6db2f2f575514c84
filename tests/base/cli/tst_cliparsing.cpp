// tollbeam-cli's parsing of every declared command: each option in every GNU
// form, before and after the arguments, and the refusals of what does not fit.

#include "cli/cliparser.h"

#include <QTest>

namespace {

// A value the option takes, by its kind.
QString SampleValue(const OptionDeclaration &o)
{
    // A value each kind accepts. For a number it is Low + 1 when the range has room, else Low: Low
    // 1, High 100 gives "2". The file and folder values contain spaces, which checks that a value
    // stays one word.
    switch (o.Kind) {
    case ValueKind::Number:
        return QString::number(o.High > o.Low ? o.Low + 1 : o.Low);
    case ValueKind::Date:
        return QStringLiteral("2026-01-31");
    case ValueKind::Choice:
        // The last choice, so that the test does not pass merely through a default that is the
        // first choice.
        return o.Choices.constLast();
    case ValueKind::File:
        return QStringLiteral("some file.txt");
    case ValueKind::Folder:
        return QStringLiteral("/tmp/some folder");
    case ValueKind::Interface:
        return QStringLiteral("eth0");
    case ValueKind::DataFile:
    case ValueKind::Text:
        break;
    }
    // DataFile and Text options fall through to this free text.
    return QStringLiteral("a value");
}

// The command's arguments, the optional ones too.
QStringList SampleArguments(const CommandDeclaration &decl)
{
    QStringList args;
    // One word per declared argument, "arg0", "arg1" and so on. Optional ones are filled too, so
    // the Arguments() comparison sees them all.
    for (int i = 0; i < decl.Arguments.size(); ++i)
        args << QStringLiteral("arg%1").arg(i);
    return args;
}

const CommandDeclaration &Command(const QString &name)
{
    for (const CommandDeclaration &decl : CommandDeclarations()) {
        if (decl.Name == name)
            return decl;
    }
    // qFatal aborts the whole run, so a misspelt command name stops every test instead of
    // returning.
    qFatal("no command %s", qPrintable(name));
}

// The options a command requires, with a value each, so that a line checking
// one other option parses.
QStringList RequiredOptions(const CommandDeclaration &decl, const OptionDeclaration *except)
{
    QStringList args;
    for (const OptionDeclaration &o : decl.Options) {
        // The option under test is skipped by address. Otherwise a required option would be given
        // twice, once here and once in the form being checked.
        if (o.Required && &o != except)
            args << o.Spelling() << SampleValue(o);
    }
    return args;
}

} // namespace

class TestCliParsing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyOptionInEveryForm_data();
    void everyOptionInEveryForm();
    void refusals_data();
    void refusals();
    void doubleDashEndsOptions();
    void formatSwitches();
    void declarationsAreWhole();
};

// Every option of every command, as --opt value, --opt=value, -o value and
// -ovalue, before and after the arguments: the handler sees the same value.
void TestCliParsing::everyOptionInEveryForm_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("beforeArguments");
    for (const CommandDeclaration &decl : CommandDeclarations()) {
        for (const OptionDeclaration &o : decl.Options) {
            const QString value = SampleValue(o);
            QList<QPair<QString, QStringList>> forms;
            // A one-letter name takes the short form "-o", a longer one the long form "--name". A
            // switch gets only its bare form.
            for (const QString &name : o.Names) {
                const QString dashed = name.size() == 1 ? u'-' + name : QStringLiteral("--") + name;
                if (!o.TakesValue()) {
                    forms.append({dashed, {dashed}});
                    continue;
                }
                forms.append({dashed + QStringLiteral(" value"), {dashed, value}});
                // The attached form: "-ovalue" for a short name, "--name=value" for a long one.
                forms.append({dashed + (name.size() == 1 ? QStringLiteral("value")
                                                         : QStringLiteral("=value")),
                              {name.size() == 1 ? dashed + value : dashed + u'=' + value}});
            }
            for (const auto &[form, words] : forms) {
                for (bool before : {true, false}) {
                    QTest::addRow("%s %s %s", qPrintable(decl.Name), qPrintable(form),
                                  before ? "first" : "last")
                        << decl.Name << o.Names.constLast() << words << before;
                }
            }
        }
    }
}

void TestCliParsing::everyOptionInEveryForm()
{
    QFETCH(QString, command);
    QFETCH(QString, option);
    QFETCH(QStringList, words);
    QFETCH(bool, beforeArguments);
    const CommandDeclaration &decl = Command(command);
    const OptionDeclaration *o = decl.FindOption(option);
    QVERIFY(o);
    const QStringList arguments = SampleArguments(decl);
    const QStringList required = RequiredOptions(decl, o);
    // The option goes first or after the arguments. When it comes after, the parser has to keep
    // reading options past the positional words.
    const QStringList args =
        beforeArguments ? words + required + arguments : arguments + required + words;
    QString error;
    const std::optional<CommandLine> line = CommandLine::Parse(decl, args, error);
    QVERIFY2(line, qPrintable(args.join(u' ') + QStringLiteral(": ") + error));
    // The arguments come back unchanged, so neither the option nor its value was taken as an
    // argument.
    QCOMPARE(line->Arguments(), arguments);
    QVERIFY(line->IsSet(option));
    if (o->TakesValue()) {
        QCOMPARE(line->Value(option), SampleValue(*o));
        // Every name of the option reads the same value.
        for (const QString &name : o->Names)
            QCOMPARE(line->Value(name), SampleValue(*o));
    }
}

void TestCliParsing::refusals_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named"); // what the one-line error must name
    // Each case names the word the error must mention.
    QTest::newRow("unknown long") << "report" << QStringList{"--everything"} << "--everything";
    QTest::newRow("unknown short") << "dns" << QStringList{"a.test", "-x"} << "-x";
    QTest::newRow("unknown in a compacted group")
        << "ping" << QStringList{"h", "-c3", "-q"} << "-q";
    QTest::newRow("value missing at the end") << "report" << QStringList{"--from"} << "--from";
    QTest::newRow("short value missing") << "ping" << QStringList{"h", "-c"} << "-c";
    // A switch given "=yes" must be refused, with the error naming "all".
    QTest::newRow("value to a switch") << "dump" << QStringList{"Log.data", "--all=yes"} << "all";
    QTest::newRow("number not a number") << "usage" << QStringList{"--days", "many"} << "--days";
    QTest::newRow("number out of range") << "ping" << QStringList{"h", "-c0"} << "-c";
    QTest::newRow("negative number")
        << "simulate"
        << QStringList{"--start", "2026-01-05 10:00:00", "--seconds", "3", "--tx-bytes", "-4"}
        << "--tx-bytes";
    QTest::newRow("date") << "log" << QStringList{"--format", "csv", "--to=2026-02-30"} << "--to";
    QTest::newRow("choice") << "log" << QStringList{"--format", "xml"} << "xml";
    QTest::newRow("required option")
        << "bookmarks import" << QStringList{"--netscape", "bm.html"} << "--output";
    // The missing argument is named by its placeholder, NAME.
    QTest::newRow("required argument") << "whois" << QStringList{} << "NAME";
    QTest::newRow("one argument too many")
        << "dump" << QStringList{"Log.data", "Users.data"} << "Users.data";
}

void TestCliParsing::refusals()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    QString error;
    QVERIFY(!CommandLine::Parse(Command(command), args, error));
    QVERIFY2(error.contains(named), qPrintable(error));
    // The error must fit on one line.
    QVERIFY(!error.contains(u'\n'));
}

void TestCliParsing::doubleDashEndsOptions()
{
    QString error;
    // "--" ends the options, so "-odd.test" is taken as an argument even though it starts with a
    // dash.
    const auto line = CommandLine::Parse(
        Command(QStringLiteral("dns")),
        {QStringLiteral("--type=mx"), QStringLiteral("--"), QStringLiteral("-odd.test")}, error);
    QVERIFY2(line, qPrintable(error));
    QCOMPARE(line->Arguments(), QStringList{QStringLiteral("-odd.test")});
    // A choice is read in any case and handed on as declared.
    QCOMPARE(line->Value(QStringLiteral("type")), QStringLiteral("MX"));
}

// --format and the older --json say the same; the default is the first format.
void TestCliParsing::formatSwitches()
{
    const CommandDeclaration &counters = Command(QStringLiteral("counters"));
    QString error;
    // Both the older --json and "--format=JSON", written in capitals, give "json".
    for (const QStringList &args :
         {QStringList{QStringLiteral("--json")}, QStringList{QStringLiteral("--format=JSON")}}) {
        const auto line = CommandLine::Parse(counters, args, error);
        QVERIFY2(line, qPrintable(error));
        QCOMPARE(line->Format(), QStringLiteral("json"));
    }
    // With no format option, Format() gives the first declared format, here "text".
    const auto plain = CommandLine::Parse(counters, {}, error);
    QVERIFY(plain);
    QCOMPARE(plain->Format(), QStringLiteral("text"));
}

// Every command runs something and every record-printing command takes
// --format json; no two options of a command share a name.
void TestCliParsing::declarationsAreWhole()
{
    for (const CommandDeclaration &decl : CommandDeclarations()) {
        // A declaration with no Run handler or an empty summary fails, named after its command.
        QVERIFY2(decl.Run, qPrintable(decl.Name));
        QVERIFY2(!decl.Summary.isEmpty(), qPrintable(decl.Name));
        QStringList names;
        for (const OptionDeclaration &o : decl.Options) {
            // A name shared by two options, or given twice in one option, would make the later
            // lookup ambiguous.
            for (const QString &name : o.Names) {
                QVERIFY2(!names.contains(name), qPrintable(decl.Name + u' ' + name));
                names << name;
            }
        }
        if (const OptionDeclaration *format = decl.FindOption(QStringLiteral("format")))
            QVERIFY2(format->Choices.contains(QStringLiteral("json")), qPrintable(decl.Name));
    }
    // Every command on this list must accept --format. The check above then makes sure its choices
    // include json.
    for (const char *records : {"dump", "log", "usage", "counters", "ping", "trace",
                                "bookmarks dump", "bookmarks find", "dnc check", "tariffs export"})
        QVERIFY2(Command(QLatin1String(records)).FindOption(QStringLiteral("format")), records);
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCliParsing)
#include "tst_cliparsing.moc"
