/*
 * Checks the .dnc domain-list format and the text reports built from a list. A file starts with a
 * "TBM2:DNC1" signature and the custom ending, holds one record per named row led by byte 5, and
 * ends with a "DNC1" line. Texts containing such lines are escaped with byte 6. Tests write
 * through WriteDncFile or DncFileBytes, read through ReadDncFile or ReadDncBytes, and compare rows
 * and bytes so that a round trip changes nothing. Damaged, older and oversized input is covered
 * too, and the report tests parse the written text line by line.
 */
#include "base/dnc/dncfile.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

// The domain-list file and the reports.
class TestDncFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Named rows sit at 2 and 6 with empty rows around them, so a round trip shows that gaps are
    // dropped. Row 2 has one result of each kind and a three-line .com text; row 6 has a non-ASCII
    // name and default cells.
    static DomainList Sample()
    {
        DomainList list;
        list.CustomTld = QStringLiteral(".co.uk");
        rdncGridOutput &a = list.Row(2);
        a.Name = QStringLiteral("alpha");
        a.Ticked = true;
        a.Status = DncStatus::Received;
        a.Results = {DncResult::Available, DncResult::Taken, DncResult::Error,
                     DncResult::NotChecked};
        a.Whois = {QStringLiteral("No match for \"ALPHA.COM\".\r\nline two\r\nline three"),
                   QStringLiteral("Domain Name: ALPHA.NET\r\n"),
                   QStringLiteral("Error WSAETIMEDOUT"), NoDomainInformation()};
        list.Row(6).Name = QStringLiteral("bêta"); // never looked up, not ticked
        return list;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Named rows only, in order; they read back from the first row.
    void RoundTrip()
    {
        DomainList list = Sample();
        const QString path = m_dir.filePath(QStringLiteral("list.dnc"));
        QVERIFY(WriteDncFile(path, list).Ok);
        // A successful write clears Modified and records the path and its folder.
        QVERIFY(!list.Modified);
        QCOMPARE(list.FileName, path);
        QCOMPARE(list.LastFolder, m_dir.path());

        DomainList back;
        // A name far down the target table, which must be gone after the read.
        back.Row(100).Name = QStringLiteral("left over");
        const DncReadResult read = ReadDncFile(path, back);
        QVERIFY(read.Ok);
        QCOMPARE(read.Records, 2);
        // Rows come back packed from row 0 in file order: row 2 becomes row 0 and row 6 becomes
        // row 1.
        QCOMPARE(back.Row(0), list.Row(2));
        QCOMPARE(back.Row(1), list.Row(6));
        QCOMPARE(back.NamedCount(), 2); // opening empties the table first
        QCOMPARE(back.CustomTld, list.CustomTld);
        QCOMPARE(back.FileName, path);
        // Writing what was read reproduces the file's exact bytes.
        QCOMPARE(ReadWholeFile(path), DncFileBytes(back));
    }

    // The bytes of one record, line by line.
    void RecordLayout()
    {
        DomainList list;
        list.Row(0).Name = QStringLiteral("x");
        const QByteArray none = NoDomainInformation().toUtf8();
        // Traced: signature line, empty custom ending, byte 5 opening the record, "-" for this
        // unticked row, the name, an empty line, four 0 results, then markers 1 to 4 each followed
        // by the default text, and the closing DNC1.
        QCOMPARE(DncFileBytes(list), "TBM2:DNC1\r\n\r\n\x05\r\n-\r\nx\r\n\r\n0\r\n0\r\n0\r\n0\r\n"
                                     "\x01\r\n" +
                                         none + "\r\n\x02\r\n" + none + "\r\n\x03\r\n" + none +
                                         "\r\n\x04\r\n" + none + "\r\nDNC1\r\n");
    }

    void ReadsOddFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("comText");
        // A wrong signature fails and leaves the table as it was, so "kept" survives.
        QTest::newRow("no signature") << QByteArray("TBM1:DNC1\r\n\r\n\x05\r\nX\r\nn\r\n") << false
                                      << QStringList{"kept"} << NoDomainInformation();
        // A file cut off after the first result still yields its record.
        QTest::newRow("cut before DNC1")
            << QByteArray("TBM2:DNC1\r\n.de\r\n\x05\r\nX\r\nn\r\n\r\n1\r\n") << true
            << QStringList{"n"} << NoDomainInformation();
        QTest::newRow("lines before the first record")
            << QByteArray("TBM2:DNC1\r\n\r\nstray\r\n\x05\r\n-\r\nm\r\n") << true
            << QStringList{"m"} << NoDomainInformation();
        // With no column marker, lines after the fourth result become the .com text, and the
        // non-numeric "x" reads as 0.
        QTest::newRow("text after the seventh field")
            << QByteArray(
                   "TBM2:DNC1\r\n\r\n\x05\r\n-\r\nm\r\n\r\n1\r\n2\r\nx\r\n4\r\nfree\r\nnow\r\n")
            << true << QStringList{"m"} << "free\r\nnow";
        // Bare LF line ends are read as well as CR LF.
        QTest::newRow("line feeds only")
            << QByteArray("TBM2:DNC1\n\n\x05\n-\nm\n\n0\n0\n0\n0\n\x01\nNO MATCH\n") << true
            << QStringList{"m"} << "NO MATCH";
    }
    void ReadsOddFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QStringList, names);
        QFETCH(QString, comText);
        DomainList list;
        list.Row(0).Name = QStringLiteral("kept");
        QCOMPARE(ReadDncBytes(bytes, list).Ok, ok);
        QCOMPARE(list.NamedCount(), names.size());
        QCOMPARE(list.Row(0).Name, names.first());
        QCOMPARE(list.Row(0).Whois[ComColumn], comText);
        // Only the row with results checks them: 1, 2, x and 4 read as 1, 2, 0 and 4.
        if (names.first() == u"m" && comText.startsWith(u"free"))
            QCOMPARE(list.Row(0).Results, (std::array<int, 4>{1, 2, 0, 4}));
    }

    // Names and whois texts holding the format's own lines (each marker
    // byte alone, the end line, and those led by the escape byte 6) read
    // back the same, and no row after them is lost.
    void FormatLinesInTextsRoundTrip()
    {
        // The format's own lines: the end line and each of bytes 1 to 5 alone.
        QStringList formatLines{QStringLiteral("DNC1")};
        for (char16_t m = 1; m <= 5; ++m)
            formatLines << QString(QChar(m));
        QStringList lines{QStringLiteral("Domain Name: EVIL.COM")};
        for (const QString &line : formatLines)
            lines << line << QChar(6) + line << QString(2, QChar(6)) + line;
        // Near misses that are not format lines, plus an empty last line.
        lines << QStringLiteral("\x06 plain") << QStringLiteral("DNC1 ") << QString();
        const QString reply = lines.join(QStringLiteral("\r\n"));

        DomainList list;
        list.Row(0).Name = QStringLiteral("evil");
        list.Row(0).Whois = {reply, reply, reply, reply};
        // Names equal to the end line or the record marker, which would otherwise end or split the
        // file early.
        list.Row(1).Name = QStringLiteral("DNC1");
        list.Row(2).Name = QString(QChar(5));
        list.Row(3).Name = QStringLiteral("after");
        list.Row(3).Ticked = true;
        list.Row(3).Results = {1, 2, 4, 0};
        const QByteArray bytes = DncFileBytes(list);

        DomainList back;
        const DncReadResult read = ReadDncBytes(bytes, back);
        QVERIFY(read.Ok);
        // Four records come back, so the row "after" is not swallowed by the texts before it.
        QCOMPARE(read.Records, 4);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(back.Row(row), list.Row(row));
        QCOMPARE(DncFileBytes(back), bytes);
    }

    // Files written before the escaping read as they always did: a line led
    // by byte 6 that does not hide one of the format's lines stays whole.
    void OlderFilesReadTheSame()
    {
        // "\x06name", "\x06 note", a lone byte 6 and "DNC1x" hide no format line, so they are
        // taken literally, and a second record follows.
        const QByteArray bytes =
            "TBM2:DNC1\r\n\r\n\x05\r\n-\r\n\x06name\r\n\r\n0\r\n0\r\n0\r\n0\r\n"
            "\x01\r\n\x06 note\r\n\x06\r\nDNC1x\r\n\x05\r\nX\r\nnext\r\nDNC1\r\n";
        DomainList list;
        QCOMPARE(ReadDncBytes(bytes, list).Records, 2);
        QCOMPARE(list.Row(0).Name, QStringLiteral("\x06name"));
        QCOMPARE(list.Row(0).Whois[ComColumn], QStringLiteral("\x06 note\r\n\x06\r\nDNC1x"));
        QCOMPARE(list.Row(1).Name, QStringLiteral("next"));
        // Written again, they stay as they are.
        DomainList again;
        // Re-encoding adds no escapes to those lines, so such a file keeps its bytes when saved.
        QCOMPARE(ReadDncBytes(DncFileBytes(list), again).Records, 2);
        QCOMPARE(again.Row(0), list.Row(0));
    }

    // A result that is none of the known codes reads as not checked.
    void UnknownResultsReadAsNotChecked()
    {
        const QByteArray bytes =
            "TBM2:DNC1\r\n\r\n\x05\r\nX\r\nn\r\n\r\n-5\r\n3\r\n99999999999\r\n4\r\nDNC1\r\n";
        DomainList list;
        QVERIFY(ReadDncBytes(bytes, list).Ok);
        // -5 and 3 are no known code and 99999999999 does not fit an int, so all three read as 0;
        // 4 reads as Error.
        QCOMPARE(list.Row(0).Results, (std::array<int, 4>{0, 0, 0, DncResult::Error}));
    }

    // Past 498 records the rest is left out and counted.
    void MoreRecordsThanRows()
    {
        QByteArray bytes = "TBM2:DNC1\r\n\r\n";
        // Seven records more than the table holds.
        const int records = DomainList::RowCount + 7;
        for (int i = 0; i < records; ++i)
            bytes += "\x05\r\nX\r\nname" + QByteArray::number(i) + "\r\n\r\n0\r\n0\r\n0\r\n0\r\n";
        bytes += "DNC1\r\n";
        DomainList list;
        const DncReadResult read = ReadDncBytes(bytes, list);
        QVERIFY(read.Ok);
        // The table fills to its last row, and the seven extra records are counted in LeftOut, not
        // read.
        QCOMPARE(read.Records, DomainList::RowCount);
        QCOMPARE(read.LeftOut, records - DomainList::RowCount);
        QCOMPARE(list.Row(DomainList::RowCount - 1).Name,
                 QStringLiteral("name%1").arg(DomainList::RowCount - 1));
    }

    // A failed write says why and leaves the list as it was.
    void FailedWrite()
    {
        DomainList list = Sample();
        list.Modified = true;
        // The parent folders do not exist, so the write has to fail.
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/list.dnc"));
        const SaveResult result = WriteDncFile(path, list);
        QVERIFY(!result.Ok);
        QVERIFY(!result.Error.isEmpty());
        QVERIFY(list.Modified);
        // FileName stays the untitled name the list began with.
        QCOMPARE(list.FileName, DomainList::UntitledName());
    }

    // Every selected column of every ticked row, or the available ones.
    void Reports_data()
    {
        QTest::addColumn<bool>("availableOnly");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("selected") << false
                                  << QStringList{"1: alpha.COM", "2: alpha.ORG", "3: alpha.CO.UK",
                                                 "4: gamma.COM", "5: gamma.ORG", "6: gamma.CO.UK"};
        QTest::newRow("available") << true << QStringList{"1: alpha.COM", "2: gamma.ORG"};
    }
    void Reports()
    {
        QFETCH(bool, availableOnly);
        QFETCH(QStringList, entries);
        DomainList list = Sample();
        // .com, .org and custom are selected; .net is not.
        list.Selected = {true, false, true, true};
        list.Row(9).Name = QStringLiteral("gamma");
        list.Row(9).Ticked = true;
        // gamma is available in .net and .org, but .net is not selected, so the available report
        // lists gamma.ORG along with alpha.COM from the sample row.
        list.Row(9).Results = {DncResult::Taken, DncResult::Available, DncResult::Available, 0};
        const QString path = m_dir.filePath(QStringLiteral("report.txt"));
        QVERIFY(WriteSelectedDomainsReport(path, list, availableOnly).Ok);
        const QByteArray bytes = ReadWholeFile(path);
        QCOMPARE(bytes, SelectedDomainsReport(list, availableOnly));
        QVERIFY(bytes.endsWith("\r\n"));
        // bêta is not ticked, so it never appears.
        QVERIFY(!bytes.contains("bêta"));
        // Splitting on CR LF leaves an empty last element after the final line end, which is why
        // the total is read from the second-to-last line.
        const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        QCOMPARE(lines[0], QStringLiteral("Tollbeam D.N.C."));
        QCOMPARE(lines[2], QString(72, u'-'));
        QStringList found;
        for (const QString &line : lines) {
            // Entries look like "1: alpha.COM": numbered from 1, with the ending in upper case.
            if (line.size() > 2 && line[0].isDigit() && line.contains(u": "))
                found << line;
        }
        QCOMPARE(found, entries);
        QVERIFY(lines[lines.size() - 2].endsWith(QStringLiteral(": ") +
                                                 QString::number(entries.size())));
        // The .com text of three lines stands unchanged after its entry.
        const qsizetype at = bytes.indexOf("1: alpha.COM\r\n");
        QVERIFY(at >= 0);
        // Each entry is followed by its cell's whois text, exactly as stored, and then a rule of
        // 72 dashes.
        QVERIFY(bytes.mid(at).startsWith("1: alpha.COM\r\n" + list.Row(2).Whois[0].toUtf8() +
                                         "\r\n" + QByteArray(72, '-')));
    }
};

QTEST_GUILESS_MAIN(TestDncFile)
#include "tst_dncfile.moc"
