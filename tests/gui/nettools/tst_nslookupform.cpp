// The "NS Lookup" window against dnsmasq started by the test on loopback.
#include "base/nettools/dnslookup.h"
#include "gui/nettools/nslookupform.h"
#include "gui/nettools/timednslog.h"
#include "gui/widgets/dropdownmenu.h"
#include "support/dnsmasqfixture.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each test builds a Window holding a scripted prompter and the form, along with lookups of the
// form's named children; ChooseType selects a record type by its display name. initTestCase starts
// one dnsmasq fixture for the whole class, serving ExampleZone. If that fails, m_skip holds the
// reason and only the tests that query the fixture skip; the widget checks and the SilentUdpPort
// cancel test still run. Expected answers come from DirectAnswers, which runs the same DnsLookup
// outside the form, so no zone contents are written into the tests.
struct Window
{
    ScriptedPrompter Prompts;
    TNSLookupForm Form{Prompts};

    QLineEdit *Domain() { return Child<QLineEdit>(&Form, QStringLiteral("DomainField")); }
    QLineEdit *Server() { return Child<QLineEdit>(&Form, QStringLiteral("ServerField")); }
    QComboBox *Type() { return Child<QComboBox>(&Form, QStringLiteral("TypeChoice")); }
    QPushButton *Lookup() { return Child<QPushButton>(&Form, QStringLiteral("LookupButton")); }
    QPushButton *Cancel() { return Child<QPushButton>(&Form, QStringLiteral("CancelButton")); }
    TimeDnsLog *Log() { return Child<TimeDnsLog>(&Form, QStringLiteral("Log")); }
    QStringList LogLines() { return Log()->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
    // The type is found by its shown name; if the name is not in the box, findText gives -1 and
    // the box is left with no choice.
    void ChooseType(DnsType t) { Type()->setCurrentIndex(Type()->findText(DnsTypeName(t))); }
};

// The answer records of the same lookup made directly.
QStringList DirectAnswers(const QString &name, DnsType type, const QString &server)
{
    DnsLookup lookup;
    // The spy is attached before Start, so a Finished signal emitted at once is not missed.
    QSignalSpy finished(&lookup, &DnsLookup::Finished);
    lookup.Start(name, type, server);
    // After 15 s with no result an empty list is returned, and the caller's isEmpty check then
    // fails.
    if (!finished.wait(15000))
        return {};
    QStringList out;
    // Finished's first argument carries the DnsResult; only the texts of answer-section records
    // are kept, in their order.
    for (const DnsRecord &r : finished.first().first().value<DnsResult>().Records) {
        if (r.Section == DnsSection::Answer)
            out.append(r.Text);
    }
    return out;
}

} // namespace

class TestNSLookupForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void StartsWithNothingChosen();
    void LookupNeedsAllThree_data();
    void LookupNeedsAllThree();
    void MissingFieldsGiveErrors_data();
    void MissingFieldsGiveErrors();
    void ExampleListsFillFields();
    void LookupShowsRecords_data();
    void LookupShowsRecords();
    void FailedLookupSaysHostUnavailable();
    void CancelLookupStopsIt();

private:
    DnsmasqFixture m_dns;
    QString m_skip;
};

void TestNSLookupForm::initTestCase()
{
    // A failed start only gives a warning, so the tests that do not need the server still run.
    if (!m_dns.Start(DnsmasqFixture::ExampleZone(), m_skip))
        qWarning("%s", qPrintable(m_skip));
}

void TestNSLookupForm::StartsWithNothingChosen()
{
    Window w;
    // No type is chosen at first (index -1), and eleven types are offered in this fixed order,
    // with ALL last.
    QCOMPARE(w.Type()->currentIndex(), -1);
    QStringList types;
    for (int i = 0; i < w.Type()->count(); ++i)
        types.append(w.Type()->itemText(i));
    QCOMPARE(types, (QStringList{"A", "NS", "CNAME", "SOA", "PTR", "MX", "AAAA", "TXT", "SRV",
                                 "CAA", "ALL"}));
    QVERIFY(!w.Lookup()->isEnabled());
    QVERIFY(!w.Cancel()->isEnabled());
    // The prompt names the first example domain.
    QCOMPARE(Child<QLabel>(&w.Form, QStringLiteral("Prompt"))->text(),
             QStringLiteral("Please enter domain such as: \"%1\", choose type then press Lookup")
                 .arg(TNSLookupForm::ExampleDomains().constFirst()));
}

void TestNSLookupForm::LookupNeedsAllThree_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("type");
    QTest::addColumn<bool>("enabled");
    // The button needs a domain, a server and a type; Cancel stays disabled in every row because
    // no lookup is running.
    QTest::newRow("all three") << "example.test"
                               << "127.0.0.1" << true << true;
    QTest::newRow("no type") << "example.test"
                             << "127.0.0.1" << false << false;
    QTest::newRow("no domain") << ""
                               << "127.0.0.1" << true << false;
    QTest::newRow("no server") << "example.test"
                               << "" << true << false;
}

void TestNSLookupForm::LookupNeedsAllThree()
{
    QFETCH(QString, domain);
    QFETCH(QString, server);
    QFETCH(bool, type);
    QFETCH(bool, enabled);
    Window w;
    w.Domain()->setText(domain);
    w.Server()->setText(server);
    if (type)
        w.ChooseType(DnsType::MX);
    QCOMPARE(w.Lookup()->isEnabled(), enabled);
    QVERIFY(!w.Cancel()->isEnabled());
}

void TestNSLookupForm::MissingFieldsGiveErrors_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("error");
    // The server is checked before the domain, so when both are blank the server message is the
    // one shown.
    QTest::newRow("blank server, blank domain") << " "
                                                << " "
                                                << "Please specify a server name.";
    QTest::newRow("blank domain") << "  "
                                  << "127.0.0.1"
                                  << "Please specify a Domain name.";
    // A web address with an empty host leaves no domain, even though the text itself is not blank.
    QTest::newRow("address with only a path") << "http:///index.html"
                                              << "127.0.0.1"
                                              << "Please specify a Domain name.";
}

void TestNSLookupForm::MissingFieldsGiveErrors()
{
    QFETCH(QString, domain);
    QFETCH(QString, server);
    QFETCH(QString, error);
    Window w;
    QSignalSpy busy(&w.Form, &TNSLookupForm::BusyChanged);
    w.Domain()->setText(domain);
    w.Server()->setText(server);
    w.ChooseType(DnsType::A);
    QTest::mouseClick(w.Lookup(), Qt::LeftButton);
    QCOMPARE(w.Prompts.CallCount(), 1);
    QCOMPARE(w.Prompts.LastCall().kind, int(Prompter::Error));
    QCOMPARE(w.Prompts.LastCall().text, error);
    QCOMPARE(busy.count(), 0);
    QVERIFY(w.LogLines().isEmpty());
}

void TestNSLookupForm::ExampleListsFillFields()
{
    Window w;
    // Both drop-downs must hold three entries, and choosing the third must copy it into the
    // matching field.
    for (const auto &[drop, field, items] :
         {std::tuple{QStringLiteral("DomainDropDown"), w.Domain(), TNSLookupForm::ExampleDomains()},
          std::tuple{QStringLiteral("ServerDropDown"), w.Server(),
                     TNSLookupForm::ExampleServers()}}) {
        auto *menu = Child<DropDownMenu>(&w.Form, drop);
        QCOMPARE(menu->ItemCount(), 3);
        menu->ChooseItem(2);
        QCOMPARE(field->text(), items.at(2));
    }
}

void TestNSLookupForm::LookupShowsRecords_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("shownDomain");
    QTest::addColumn<int>("type");
    // Columns: the text typed, the domain the field must show once Lookup is pressed, and the
    // record type.
    QTest::newRow("MX") << "example.test"
                        << "example.test" << int(DnsType::MX);
    // The scheme in capitals and the path are both removed, leaving only the host.
    QTest::newRow("web address cut to its host") << "HTTP://www.example.test/a/b.html"
                                                 << "www.example.test" << int(DnsType::A);
    QTest::newRow("PTR of an address") << "192.0.2.10"
                                       << "192.0.2.10" << int(DnsType::PTR);
    QTest::newRow("ALL") << "example.test"
                         << "example.test" << int(DnsType::All);
}

void TestNSLookupForm::LookupShowsRecords()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    QFETCH(QString, domain);
    QFETCH(QString, shownDomain);
    QFETCH(int, type);
    Window w;
    QSignalSpy busy(&w.Form, &TNSLookupForm::BusyChanged);
    w.Domain()->setText(domain);
    w.Server()->setText(m_dns.Server());
    w.ChooseType(DnsType(type));

    QTest::mouseClick(w.Lookup(), Qt::LeftButton);
    // The field is rewritten at the press itself, before the lookup finishes.
    QCOMPARE(w.Domain()->text(), shownDomain);
    QVERIFY(w.Cancel()->isEnabled());
    QVERIFY(!w.Lookup()->isEnabled());
    // The second BusyChanged marks the end of the lookup; it is awaited for up to 15 s.
    QTRY_COMPARE_WITH_TIMEOUT(busy.count(), 2, 15000);
    QVERIFY(!w.Cancel()->isEnabled());

    const QStringList expected = DirectAnswers(shownDomain, DnsType(type), m_dns.Server());
    // A non-empty expected list keeps the comparison below from passing trivially.
    QVERIFY(!expected.isEmpty());
    const QStringList lines = w.LogLines();
    QCOMPARE(lines.value(0), shownDomain);
    QVERIFY(!lines.contains(QStringLiteral("host unavailable")));
    const qsizetype answers = lines.indexOf(QStringLiteral("Answer section:"));
    QVERIFY(answers > 0);
    // The lines right after the "Answer section:" heading must match the direct answers one for
    // one, in the same order.
    QCOMPARE(lines.mid(answers + 1, expected.size()), expected);
}

void TestNSLookupForm::FailedLookupSaysHostUnavailable()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    Window w;
    QSignalSpy busy(&w.Form, &TNSLookupForm::BusyChanged);
    w.Domain()->setText(QStringLiteral("nope.example.test"));
    w.Server()->setText(m_dns.Server());
    w.ChooseType(DnsType::MX);
    QTest::mouseClick(w.Lookup(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(busy.count(), 2, 15000);
    const QStringList lines = w.LogLines();
    QCOMPARE(lines.value(0), QStringLiteral("nope.example.test"));
    // An unknown name gives "host unavailable" on the second line, followed by a line naming
    // NXDOMAIN.
    QCOMPARE(lines.value(1), QStringLiteral("host unavailable"));
    QVERIFY2(lines.value(2).contains(QStringLiteral("NXDOMAIN")), qPrintable(lines.value(2)));
}

void TestNSLookupForm::CancelLookupStopsIt()
{
    // This port never answers, so the lookup stays pending until it is cancelled.
    SilentUdpPort silent;
    QVERIFY(silent.Listen());
    Window w;
    QSignalSpy busy(&w.Form, &TNSLookupForm::BusyChanged);
    w.Domain()->setText(QStringLiteral("www.example.test"));
    w.Server()->setText(QStringLiteral("127.0.0.1:%1").arg(silent.Port()));
    w.ChooseType(DnsType::A);
    QTest::mouseClick(w.Lookup(), Qt::LeftButton);
    QVERIFY(w.Cancel()->isEnabled());
    QTest::mouseClick(w.Cancel(), Qt::LeftButton);
    // Cancel emits the final BusyChanged(false) at once, and the log's second line is the text
    // DescribeDnsFailure gives for a Cancelled result.
    QCOMPARE(busy.count(), 2);
    QCOMPARE(busy.last().first().toBool(), false);
    QVERIFY(!w.Cancel()->isEnabled());
    QVERIFY(w.Lookup()->isEnabled());
    DnsResult cancelled;
    cancelled.Result = DnsResult::Outcome::Cancelled;
    QCOMPARE(w.LogLines().value(1), DescribeDnsFailure(cancelled, DnsType::A));
}

QTEST_MAIN(TestNSLookupForm)
#include "tst_nslookupform.moc"
