// The Trace route window: what differs from Ping (labels, the packet size
// used for the run, the 64-hop limit, its grid), with a scripted probe.

#include "gui/nettools/traceform.h"
#include "support/findchild.h"
#include "support/scriptedechoprobe.h"
#include "support/scriptedprompter.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

// Each test gets a fresh form from init, deleted again in cleanup; m_probe points at the probe the
// form asked for last.
class TestTraceForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsWithItsDefaults();
    void packetSizeGoesToTheProbe_data();
    void packetSizeGoesToTheProbe();
    void routerThatNeverEndsStopsAt64Hops();
    void silentRouterListedWhenGoingOn();

private:
    void Begin(const QString &address);
    EchoResultTable m_results;
    ScriptedPrompter m_prompts;
    TfrmTrace *m_form = nullptr;
    ScriptedEchoProbe *m_probe = nullptr;
};

void TestTraceForm::init()
{
    // The table is reset for every test so rows do not carry over; the prompter is not reset.
    m_results = EchoResultTable();
    // No SetBusy hook is given here; only the probe is scripted.
    EchoToolContext context{.Results = m_results, .Prompts = m_prompts, .MakeProbe = [this] {
                                auto probe = std::make_unique<ScriptedEchoProbe>();
                                m_probe = probe.get();
                                return probe;
                            }};
    m_form = new TfrmTrace(std::move(context));
    m_form->resize(700, 400);
}

void TestTraceForm::cleanup()
{
    delete m_form;
    m_form = nullptr;
}

// m_probe is set only once this click has made the form ask for a probe, so call Begin before
// using m_probe.
void TestTraceForm::Begin(const QString &address)
{
    Child<QLineEdit>(m_form, QStringLiteral("AddressEdit"))->setText(address);
    QTest::mouseClick(Child<QPushButton>(m_form, QStringLiteral("BeginButton")), Qt::LeftButton);
}

void TestTraceForm::startsWithItsDefaults()
{
    const QString prompt = Child<QLabel>(m_form, QStringLiteral("PromptLine"))->text();
    QVERIFY(prompt.startsWith(QStringLiteral("Please enter URL address such as: \"")));
    QVERIFY(prompt.endsWith(QStringLiteral("\" then press Begin Trace button")));
    QCOMPARE(Child<QSpinBox>(m_form, QStringLiteral("PacketSizeEdit"))->text(),
             QStringLiteral("56"));
    QCOMPARE(Child<QSpinBox>(m_form, QStringLiteral("TimeoutEdit"))->text(), QStringLiteral("10"));
    QCOMPARE(Child<QPushButton>(m_form, QStringLiteral("BeginButton"))->text(),
             QStringLiteral("Begin Trace"));
    QCOMPARE(Child<QPushButton>(m_form, QStringLiteral("CancelButton"))->text(),
             QStringLiteral("Cancel Trace"));
    QTableView *grid = Child<QTableView>(m_form, QStringLiteral("ResultsGrid"));
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Hop"));
    // Column 1 is expected to be 162 pixels wide here.
    QCOMPARE(grid->horizontalHeader()->sectionSize(1), 162);
}

void TestTraceForm::packetSizeGoesToTheProbe_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("timeout");
    // The second row checks that a packet with no data is passed on as size 0.
    QTest::newRow("1000 bytes") << 1000 << 3;
    QTest::newRow("no data") << 0 << 1;
}

void TestTraceForm::packetSizeGoesToTheProbe()
{
    QFETCH(int, size);
    QFETCH(int, timeout);
    Child<QSpinBox>(m_form, QStringLiteral("PacketSizeEdit"))->setValue(size);
    Child<QSpinBox>(m_form, QStringLiteral("TimeoutEdit"))->setValue(timeout);
    Begin(QStringLiteral("192.0.2.1"));
    QCOMPARE(m_probe->Size, size);
    // The spin box holds seconds and the probe takes milliseconds: 3 becomes 3000.
    QCOMPARE(m_probe->Timeout, timeout * 1000);
    QCOMPARE(Child<QLabel>(m_form, QStringLiteral("PromptLine"))->text(),
             QStringLiteral("Starting Trace..."));
}

void TestTraceForm::routerThatNeverEndsStopsAt64Hops()
{
    Begin(QStringLiteral("192.0.2.1"));
    Q_EMIT m_probe->NameLookedUp(0, QStringLiteral("192.0.2.1"));
    m_probe->Resolved = QHostAddress(QStringLiteral("192.0.2.1"));
    Q_EMIT m_probe->AddressConfirmed(0);
    QCOMPARE(Child<QLabel>(m_form, QStringLiteral("PromptLine"))->text(),
             QStringLiteral("Tracing route to 192.0.2.1"));
    // Each hop is answered only while the form has asked for exactly that many TTLs, so the loop
    // stops early if the form stops asking; the same router answers TtlExpired every time and the
    // target is never reached.
    for (int hop = 1; hop <= 64 && m_probe->PingTtls.size() == hop; ++hop) {
        Q_EMIT m_probe->EchoReplied(
            EchoReply{EchoStatus::TtlExpired, QHostAddress(QStringLiteral("198.51.100.1")), 1});
        Q_EMIT m_probe->ReverseLookedUp(QString());
    }
    // After hop 64 no further request is sent: 64 TTLs, 64 rows and the maximum-hops prompt.
    QCOMPARE(m_probe->PingTtls.size(), 64);
    QCOMPARE(Child<QTableView>(m_form, QStringLiteral("ResultsGrid"))->model()->rowCount(), 64);
    QCOMPARE(Child<QLabel>(m_form, QStringLiteral("PromptLine"))->text(),
             QStringLiteral("Maximum number of 64 hops reached"));
}

// With the box ticked a request that times out is a "*" row without a
// duration, and the next hop is asked.
void TestTraceForm::silentRouterListedWhenGoingOn()
{
    Child<QCheckBox>(m_form, QStringLiteral("KeepGoingCheck"))->setChecked(true);
    Begin(QStringLiteral("192.0.2.1"));
    Q_EMIT m_probe->NameLookedUp(0, QStringLiteral("192.0.2.1"));
    m_probe->Resolved = QHostAddress(QStringLiteral("192.0.2.1"));
    Q_EMIT m_probe->AddressConfirmed(0);
    // A timed-out request carries no address and 0 ms.
    Q_EMIT m_probe->EchoReplied(EchoReply{EchoStatus::TimedOut, QHostAddress(), 0});
    Q_EMIT m_probe->EchoReplied(
        EchoReply{EchoStatus::Success, QHostAddress(QStringLiteral("192.0.2.1")), 3});
    Q_EMIT m_probe->ReverseLookedUp(QString());
    // The timed-out hop still led to a request for hop 2.
    QCOMPARE(m_probe->PingTtls, (QList<int>{1, 2}));
    QAbstractItemModel *grid = Child<QTableView>(m_form, QStringLiteral("ResultsGrid"))->model();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->index(0, 0).data().toString(), QStringLiteral("1"));
    QCOMPARE(grid->index(0, 1).data().toString(), QStringLiteral("*"));
    QCOMPARE(grid->index(0, 3).data().toString(), QString());
    QCOMPARE(grid->index(1, 1).data().toString(), QStringLiteral("192.0.2.1"));
    QCOMPARE(grid->index(1, 3).data().toString(), QStringLiteral("3ms"));
    // A Success reply from the target ends the trace.
    QCOMPARE(Child<QLabel>(m_form, QStringLiteral("PromptLine"))->text(),
             QStringLiteral("Host reached."));
}

QTEST_MAIN(TestTraceForm)
#include "tst_traceform.moc"
