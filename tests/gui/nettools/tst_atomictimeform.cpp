// The "Atomic date and time" window against a local daytime server; the
// clock is "set" through a fake setter only, and only after the user said yes.
#include "base/nettools/daytimereading.h"
#include "base/nettools/daytimesession.h"
#include "base/platform/clocksetter.h"
#include "gui/nettools/atomictimeform.h"
#include "gui/nettools/timednslog.h"
#include "gui/widgets/dropdownmenu.h"
#include "support/daytimefixture.h"
#include "support/fakeclock.h"
#include "support/fakeclocksetter.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace {

struct Window
{
    FakeClock Clock{QDateTime(QDate(2026, 3, 2), QTime(15, 4))};
    FakeClockSetter Setter;
    ScriptedPrompter Prompts;
    TAtomicTimeForm Form{Clock, Setter, Prompts};

    QLineEdit *Server() { return Child<QLineEdit>(&Form, QStringLiteral("ServerField")); }
    QPushButton *GetTime() { return Child<QPushButton>(&Form, QStringLiteral("GetTime")); }
    DropDownMenu *Drop() { return Child<DropDownMenu>(&Form, QStringLiteral("ServerDropDown")); }
    QLineEdit *ComputerTime() { return Child<QLineEdit>(&Form, QStringLiteral("ComputerTime")); }
    TimeDnsLog *Log() { return Child<TimeDnsLog>(&Form, QStringLiteral("Log")); }
    // SkipEmptyParts drops blank lines, so the indexes used below count only lines with text.
    QStringList LogLines() { return Log()->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
};

// Builds a one-line daytime answer wrapped in line feeds, with the given YY-MM-DD date and
// HH:MM:SS time and fixed values in the other fields.
QByteArray Reply(const char *date, const char *time)
{
    return QByteArray("\n52444 ") + date + ' ' + time + " 50 0 0 50.0 UTC(NIST) *\n";
}

} // namespace

class TestAtomicTimeForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void StartsReady();
    void GetTimeFollowsServerField_data();
    void GetTimeFollowsServerField();
    void ChoosingAnEntryCopiesIt_data();
    void ChoosingAnEntryCopiesIt();
    void BlankServerOnlyShowsError();
    void GetTimeSetsClockAndLogs_data();
    void GetTimeSetsClockAndLogs();
    void TypingNtpChoosesSntp_data();
    void TypingNtpChoosesSntp();
    void LogStylesAndMenu();
    void ClosingMidwayStopsAnimation();
};

void TestAtomicTimeForm::StartsReady()
{
    Window w;
    // There must be 29 servers, all distinct, shown in the drop-down in the same order, and each
    // must parse to a non-empty host.
    const QStringList servers = TAtomicTimeForm::ServerList();
    QCOMPARE(servers.size(), 29);
    QCOMPARE(QSet<QString>(servers.begin(), servers.end()).size(), 29);
    QCOMPARE(w.Drop()->ItemCount(), 29);
    for (int i = 0; i < servers.size(); ++i) {
        QCOMPARE(w.Drop()->ItemText(i), servers.at(i));
        QVERIFY2(!ParseTimeServer(servers.at(i)).Host.isEmpty(), qPrintable(servers.at(i)));
    }
    // The second list entry (index 1) is preselected, not the first.
    QCOMPARE(w.Server()->text(), servers.at(1));
    QVERIFY(w.GetTime()->isEnabled());
    // The field shows the clock's current time, formatted by ComputerTimeText.
    QCOMPARE(w.ComputerTime()->text(), TAtomicTimeForm::ComputerTimeText(w.Clock.Now()));
    QVERIFY(w.ComputerTime()->isReadOnly());
    QCOMPARE(Child<QLabel>(&w.Form, QStringLiteral("Prompt"))->text(),
             QStringLiteral("Select an Internet based time server from the drop down and press "
                            "the \"Get Time\" button"));
}

void TestAtomicTimeForm::GetTimeFollowsServerField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    // Only an empty field disables the button; text made of blanks still enables it.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << true; // refused with a message on press
    QTest::newRow("host") << "time.example.net" << true;
}

void TestAtomicTimeForm::GetTimeFollowsServerField()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    Window w;
    // The field is cleared first and then typed into key by key, so the form reacts to each edit
    // as a user's typing would make it.
    w.Server()->clear();
    QTest::keyClicks(w.Server(), text);
    QCOMPARE(w.GetTime()->isEnabled(), enabled);
}

void TestAtomicTimeForm::ChoosingAnEntryCopiesIt_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("port");
    // Columns: the drop-down index, and the protocol and port that ParseTimeServer gives for the
    // copied text, using the protocol box's choice as the default protocol.
    QTest::newRow("third entry: daytime, TCP 13") << 2 << int(TimeProtocol::Daytime) << 13;
    QTest::newRow("last entry: SNTP, UDP 123") << 28 << int(TimeProtocol::Sntp) << 123;
}

void TestAtomicTimeForm::ChoosingAnEntryCopiesIt()
{
    QFETCH(int, index);
    QFETCH(int, protocol);
    QFETCH(int, port);
    Window w;
    // Choosing an entry must also set the protocol box; otherwise the SNTP row would parse as
    // daytime and get port 13.
    w.Drop()->ChooseItem(index);
    QCOMPARE(w.Server()->text(), TAtomicTimeForm::ServerList().at(index));
    auto *choice = Child<QComboBox>(&w.Form, QStringLiteral("ProtocolChoice"));
    const TimeServer server =
        ParseTimeServer(w.Server()->text(),
                        choice->currentIndex() == 1 ? TimeProtocol::Sntp : TimeProtocol::Daytime);
    QCOMPARE(int(server.Protocol), protocol);
    QCOMPARE(int(server.Port), port);
}

void TestAtomicTimeForm::BlankServerOnlyShowsError()
{
    Window w;
    // No BusyChanged may fire, which shows that a blank server is refused before any session
    // starts.
    QSignalSpy busy(&w.Form, &TAtomicTimeForm::BusyChanged);
    w.Server()->setText(QStringLiteral("  "));
    QTest::mouseClick(w.GetTime(), Qt::LeftButton);
    QCOMPARE(w.Prompts.CallCount(), 1);
    QCOMPARE(w.Prompts.LastCall().kind, int(Prompter::Error));
    QCOMPARE(w.Prompts.LastCall().text,
             QStringLiteral("Please specify a date and time server name."));
    QCOMPARE(busy.count(), 0);
    QVERIFY(w.LogLines().isEmpty());
    QVERIFY(w.Setter.Requests.isEmpty());
}

void TestAtomicTimeForm::GetTimeSetsClockAndLogs_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("answer");    // to the question; 0: no question
    QTest::addColumn<QDateTime>("set"); // invalid: not set
    QTest::addColumn<QString>("last");

    // Both reply formats encode 2002-06-19 22:22:17 UTC, which is the time the setter must receive
    // when the user says yes.
    const QDateTime june(QDate(2002, 6, 19), QTime(22, 22, 17), Qt::UTC);
    const QString notSet = DaytimeSession::NotSetText();
    QTest::newRow("valid reply, yes")
        << Reply("02-06-19", "22:22:17") << Prompter::Yes << june
        << DescribeClockSet({ClockSetResult::Outcome::Set, {}, ClockSetResult::Way::TimeService});
    QTest::newRow("valid reply, no") << Reply("02-06-19", "22:22:17") << Prompter::No << QDateTime()
                                     << DaytimeSession::KeptText();
    QTest::newRow("free text, yes")
        << QByteArray("Wednesday, June 19, 2002 22:22:17-UTC\r\n") << Prompter::Yes << june
        << DescribeClockSet({ClockSetResult::Outcome::Set, {}, ClockSetResult::Way::TimeService});
    // A two-digit year of 99 is read as 2099; that is too far from the clock, so no question is
    // asked and nothing is set.
    QTest::newRow("year 2099: no question")
        << Reply("99-06-19", "22:22:17") << 0 << QDateTime() << DaytimeSession::TooFarText();
    // mid(1) removes the leading line feed, and such a reply is not used to set the clock.
    QTest::newRow("no line feed") << Reply("02-06-19", "22:22:17").mid(1) << 0 << QDateTime()
                                  << notSet;
}

void TestAtomicTimeForm::GetTimeSetsClockAndLogs()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, answer);
    QFETCH(QDateTime, set);
    QFETCH(QString, last);
    DaytimeFixture server;
    // The fixture sends the row's reply as a single chunk.
    server.Chunks = {reply};
    QVERIFY(server.Listen());
    Window w;
    QSignalSpy busy(&w.Form, &TAtomicTimeForm::BusyChanged);
    // The clock moves on while the window is open; the field shows the
    // time it was last read. Now it is three hours ahead of the server.
    const QString before = w.ComputerTime()->text();
    // 2002-06-20 01:22:17 UTC is three hours after the server's 22:22:17 on the 19th, so the
    // question must say "3 h 0 min 0 s back" and the log must show an offset of -10800.000 s, that
    // is -3 × 3600.
    w.Clock.Set(QDateTime(QDate(2002, 6, 20), QTime(1, 22, 17), Qt::UTC));
    // An answer is queued only for rows that expect a question; the other rows check that the
    // prompter is never called.
    if (answer != 0)
        w.Prompts.Queue(answer);

    w.Server()->setText(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    QTest::mouseClick(w.GetTime(), Qt::LeftButton);
    // The first BusyChanged, carrying true, fires within the click itself, and the button and
    // drop-down are disabled until the second one.
    QCOMPARE(busy.count(), 1);
    QCOMPARE(busy.first().first().toBool(), true);
    QVERIFY(!w.GetTime()->isEnabled());
    QVERIFY(!w.Drop()->isEnabled());
    // Waits up to 10 s for the session to end.
    QTRY_COMPARE_WITH_TIMEOUT(busy.count(), 2, 10000);
    QCOMPARE(busy.last().first().toBool(), false);
    QVERIFY(w.GetTime()->isEnabled());
    QVERIFY(w.Drop()->isEnabled());

    const QStringList lines = w.LogLines();
    QCOMPARE(lines.value(0), QStringLiteral("Date and Time"));
    QCOMPARE(lines.value(1), QStringLiteral("Attempting to connect.."));
    // The reply is shown whole, its line breaks kept.
    const QString logged = w.Log()->toPlainText();
    // The expected text drops only the final line terminator, CR LF for the free-text row and LF
    // for the rest, and keeps the leading line feed.
    const QString shown = reply.endsWith("\r\n") ? QString::fromLatin1(reply.chopped(2))
                                                 : QString::fromLatin1(reply.chopped(1));
    QVERIFY2(logged.contains(QStringLiteral("Data returned: ") + shown), qPrintable(logged));
    // The last log line states the outcome: set, kept, too far or not set.
    QCOMPARE(lines.last(), last);
    if (answer != 0) {
        // One question, with the size and direction of the change, before any set.
        QCOMPARE(w.Prompts.CallCount(), 1);
        QCOMPARE(w.Prompts.LastCall().kind, int(Prompter::Confirmation));
        QCOMPARE(w.Prompts.LastCall().text, QStringLiteral("Set the clock 3 h 0 min 0 s back?"));
        QVERIFY(w.Log()->toPlainText().contains(
            QStringLiteral("Offset from this computer: -10800.000 s")));
    } else {
        QCOMPARE(w.Prompts.CallCount(), 0);
    }
    if (set.isValid()) {
        // The setter receives exactly one request, the server time, after which the field is read
        // again from the clock; otherwise the field still shows the text captured before the clock
        // was moved.
        QCOMPARE(w.Setter.Requests, QList<QDateTime>{set});
        QCOMPARE(w.ComputerTime()->text(), TAtomicTimeForm::ComputerTimeText(w.Clock.Now()));
    } else {
        QVERIFY(w.Setter.Requests.isEmpty());
        QCOMPARE(w.ComputerTime()->text(), before);
    }
}

void TestAtomicTimeForm::TypingNtpChoosesSntp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("protocol"); // the box's choice after typing
    QTest::newRow("ntp://") << "ntp://time.example.net" << 1;
    QTest::newRow("NTP:// in capitals") << "NTP://[::1]:1123" << 1;
    QTest::newRow("a daytime host") << "time.example.net" << 0;
}

void TestAtomicTimeForm::TypingNtpChoosesSntp()
{
    QFETCH(QString, typed);
    QFETCH(int, protocol);
    Window w;
    auto *choice = Child<QComboBox>(&w.Form, QStringLiteral("ProtocolChoice"));
    QCOMPARE(choice->currentIndex(), 0);
    w.Server()->clear();
    QTest::keyClicks(w.Server(), typed);
    QCOMPARE(choice->currentIndex(), protocol);
}

void TestAtomicTimeForm::LogStylesAndMenu()
{
    Window w;
    TimeDnsLog *log = w.Log();
    // The heading is added as plain text, so the tags appear literally in the block instead of
    // being read as markup.
    log->AddHeading(QStringLiteral("Heading <b>not markup</b>"));
    log->AddLine(QStringLiteral("a line"));
    // The first block is the heading and the next block is the normal line; each is checked
    // through its first fragment's format.
    const QTextBlock heading = log->document()->firstBlock();
    const QTextCharFormat h = heading.begin().fragment().charFormat();
    QCOMPARE(heading.text(), QStringLiteral("Heading <b>not markup</b>"));
    QCOMPARE(h.fontFamilies().toStringList(), QStringList{QStringLiteral("Verdana")});
    QCOMPARE(h.fontPointSize(), 12.0);
    QCOMPARE(h.fontWeight(), int(QFont::Bold));
    QCOMPARE(h.foreground().color(), QColor(128, 128, 192));
    const QTextCharFormat n = heading.next().begin().fragment().charFormat();
    QCOMPARE(n.fontPointSize(), 8.0);
    QCOMPARE(n.fontWeight(), int(QFont::Normal));
    QCOMPARE(n.foreground().color(), QColor(Qt::black));
    QCOMPARE(log->document()->rootFrame()->frameFormat().leftMargin(), 10.0);
    QCOMPARE(log->document()->rootFrame()->frameFormat().rightMargin(), 10.0);

    auto *selectAll = Child<QAction>(log->ContextMenu(), QStringLiteral("SelectAllText"));
    auto *copy = Child<QAction>(log->ContextMenu(), QStringLiteral("CopyToClipboard"));
    QCOMPARE(selectAll->text(), QStringLiteral("Select all text"));
    QCOMPARE(copy->text(), QStringLiteral("Copy to clipboard"));
    selectAll->trigger();
    // selectedText separates blocks with U+2029, so it is converted to \n before comparing with
    // toPlainText.
    QCOMPARE(log->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'),
             log->toPlainText());
    // The clipboard is cleared first, so a matching text can only have come from the copy action.
    QApplication::clipboard()->clear();
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), log->toPlainText());
}

void TestAtomicTimeForm::ClosingMidwayStopsAnimation()
{
    DaytimeFixture server;
    server.KeepOpen = true; // accepts and never answers
    QVERIFY(server.Listen());
    Window w;
    QSignalSpy busy(&w.Form, &TAtomicTimeForm::BusyChanged);
    w.Server()->setText(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    // GetTime is called directly instead of clicking the button.
    w.Form.GetTime();
    // Waiting for the connection ensures the session is in progress when the window closes.
    QTRY_COMPARE(server.Connections(), 1);
    // The close is accepted while a session is in progress, and it emits the final
    // BusyChanged(false) before returning; no time is set.
    QVERIFY(w.Form.close());
    QCOMPARE(busy.count(), 2);
    QCOMPARE(busy.last().first().toBool(), false);
    QVERIFY(w.Setter.Requests.isEmpty());
}

QTEST_MAIN(TestAtomicTimeForm)
#include "tst_atomictimeform.moc"
