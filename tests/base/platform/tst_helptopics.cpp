/*
 * Checks the help helpers. HelpPagePath turns a topic string into a page path relative to the
 * help, and HelpTopicAnchor gives the part after '#'. HelpPageUrl builds a qthelp address from a
 * page and an optional anchor, and HelpCollectionFile places the collection file below a folder.
 * Each data row pairs a topic as written with the expected result, and each test slot compares one
 * call against that result.
 */
#include "base/platform/helpviewer.h"

#include <QtTest>

// Topics reach the help as the menus and message dialogs write them; every
// spelling of the same page must land on the same page path.
class TestHelpTopics : public QObject
{
    Q_OBJECT

private slots:
    void PagePath_data();
    void PagePath();
    void Anchor_data();
    void Anchor();
    void PageUrl();
};

void TestHelpTopics::PagePath_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("page");

    // Everything up to and including '::/' or '::' is dropped, and backslashes become slashes.
    QTest::newRow("backslashes after ::/")
        << QStringLiteral("::/Using Tollbeam\\Settings\\Providers.htm")
        << QStringLiteral("Using Tollbeam/Settings/Providers.htm");
    QTest::newRow("forward slashes after ::/")
        << QStringLiteral("::/Application Dialog Messages/Exit TBM.htm")
        << QStringLiteral("Application Dialog Messages/Exit TBM.htm");
    QTest::newRow("help file path in front")
        << QStringLiteral("/opt/tollbeam/bin/Tollbeam Help.chm::/Welcome.htm")
        << QStringLiteral("Welcome.htm");
    QTest::newRow("windows help file path with backslashes")
        << QStringLiteral("C:\\Program Files\\Tollbeam\\Tollbeam Help.chm::/Using "
                          "Tollbeam\\Ping\\Using Ping.htm")
        << QStringLiteral("Using Tollbeam/Ping/Using Ping.htm");
    QTest::newRow("help file name ending in a colon pair, no slash")
        << QStringLiteral("Tollbeam Help.chm::Support\\Support.htm")
        << QStringLiteral("Support/Support.htm");
    QTest::newRow("bare topic with backslash")
        << QStringLiteral("Other Velmora Applications\\Tollbeam.htm")
        << QStringLiteral("Other Velmora Applications/Tollbeam.htm");
    QTest::newRow("bare topic with slash")
        << QStringLiteral("Support/Support.htm") << QStringLiteral("Support/Support.htm");
    // Leading slashes and the empty segments left by doubled separators are dropped.
    QTest::newRow("leading slash and doubled separators")
        << QStringLiteral("/Using Tollbeam//Trace\\\\Using Trace Route.htm")
        << QStringLiteral("Using Tollbeam/Trace/Using Trace Route.htm");
    QTest::newRow("blanks around the topic")
        << QStringLiteral("  ::/Using Tollbeam\\Date and Time\\Using Date and Time.htm  ")
        << QStringLiteral("Using Tollbeam/Date and Time/Using Date and Time.htm");
    // The page path never carries the anchor; HelpTopicAnchor returns it separately.
    QTest::newRow("anchor dropped from the page")
        << QStringLiteral("::/Using Tollbeam\\Settings\\Settings.htm#tariffs")
        << QStringLiteral("Using Tollbeam/Settings/Settings.htm");
    // '..' at the top of the help is dropped instead of climbing out, and '.' segments vanish, so
    // the five segments leave two.
    QTest::newRow("dot segments cannot leave the help")
        << QStringLiteral("::/../../etc/./passwd") << QStringLiteral("etc/passwd");
    // Any topic that names no page falls back to the welcome page. That covers empty input and a
    // help file with nothing after it.
    QTest::newRow("empty") << QString() << QStringLiteral("Welcome.htm");
    QTest::newRow("only blanks") << QStringLiteral("   ") << QStringLiteral("Welcome.htm");
    QTest::newRow("only the prefix") << QStringLiteral("::/") << QStringLiteral("Welcome.htm");
    QTest::newRow("help file without topic")
        << QStringLiteral("/usr/share/tollbeam/help/Tollbeam Help.chm")
        << QStringLiteral("Welcome.htm");
    QTest::newRow("help file and empty topic")
        << QStringLiteral("/usr/share/tollbeam/Tollbeam Help.chm::/")
        << QStringLiteral("Welcome.htm");
    // Once '..' and '.' are dropped nothing is left, so this also gives the welcome page.
    QTest::newRow("only dot segments")
        << QStringLiteral("::/..\\.") << QStringLiteral("Welcome.htm");
}

void TestHelpTopics::PagePath()
{
    QFETCH(QString, topic);
    QFETCH(QString, page);
    QCOMPARE(HelpPagePath(topic), page);
}

void TestHelpTopics::Anchor_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("anchor");

    // A topic without '#' gives a null anchor, which compares equal to an empty QString.
    QTest::newRow("none") << QStringLiteral("::/Welcome.htm") << QString();
    QTest::newRow("after the page")
        << QStringLiteral("::/Using Tollbeam\\Settings\\Settings.htm#users")
        << QStringLiteral("users");
    QTest::newRow("with the help file in front")
        << QStringLiteral("/x/Tollbeam Help.chm::/Using Tollbeam/Settings/Settings.htm#alarms")
        << QStringLiteral("alarms");
}

void TestHelpTopics::Anchor()
{
    QFETCH(QString, topic);
    QFETCH(QString, anchor);
    QCOMPARE(HelpTopicAnchor(topic), anchor);
}

void TestHelpTopics::PageUrl()
{
    // Page paths contain blanks; the address must keep them as one path and
    // give them back decoded, as the help engine looks files up by path.
    const QUrl url = HelpPageUrl(QStringLiteral("Using Tollbeam/Ping/Using Ping.htm"));
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("qthelp"));
    QCOMPARE(url.host(), QStringLiteral("net.velmora.tollbeam.2"));
    // path() gives the decoded form with blanks. The fully encoded string shows each blank as %20
    // inside one path.
    QCOMPARE(url.path(), QStringLiteral("/doc/Using Tollbeam/Ping/Using Ping.htm"));
    QCOMPARE(url.toString(QUrl::FullyEncoded),
             QStringLiteral(
                 "qthelp://net.velmora.tollbeam.2/doc/Using%20Tollbeam/Ping/Using%20Ping.htm"));

    const QUrl withAnchor = HelpPageUrl(QStringLiteral("Using Tollbeam/Settings/Settings.htm"),
                                        QStringLiteral("tariffs"));
    // The anchor becomes the fragment and leaves the path unchanged.
    QCOMPARE(withAnchor.fragment(), QStringLiteral("tariffs"));
    QCOMPARE(withAnchor.path(), QStringLiteral("/doc/Using Tollbeam/Settings/Settings.htm"));

    // The collection file lives in a help folder below the given folder.
    QCOMPARE(HelpCollectionFile(QStringLiteral("/usr/share/tollbeam")),
             QStringLiteral("/usr/share/tollbeam/help/Tollbeam Help.qhc"));
}

QTEST_GUILESS_MAIN(TestHelpTopics)
#include "tst_helptopics.moc"
