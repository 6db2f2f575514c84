// Unsaved bookmarks kept aside when the program ends without asking, and
// offered back at the manager's next start.

#include "base/core/filewrite.h"
#include "base/hotweb/hotwebrecovery.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray Saved = ">\x02"
                         "0\x02"
                         "5\x02Saved\x02"
                         "0\x02"
                         "0\x02-1\r\n";

QStringList Folders(const HotWebCollection &c)
{
    QStringList out;
    for (int node : c.Tree.PreOrder())
        out << HotWebText(c.Folders[c.Tree.PositionOf(node)].Name);
    return out;
}

} // namespace

class TestHotWebRecovery : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_file;

    // A run that loaded the file, added a folder and ended without asking.
    void EndRunUnsaved()
    {
        HotWebCollection run;
        QCOMPARE(run.LoadHotWebFile(m_file).Status, HotWebLoad::Loaded);
        QVERIFY(run.AddFolder(-1, false) >= 0);
        run.HotWebModified = true;
        QVERIFY(KeepUnsavedHotWeb(run).Ok);
    }

private Q_SLOTS:
    void init()
    {
        m_file = m_dir.filePath(QStringLiteral("mine.hwb"));
        QVERIFY(WriteWholeFile(m_file, Saved));
        QFile::remove(m_file + QStringLiteral(".recovery"));
    }

    void offeredBack_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("folders");
        QTest::addColumn<bool>("keptFileStays");
        QTest::newRow("yes: taken back")
            << Prompter::Yes << int(HotWebRecovery::Restored) << 2 << false;
        QTest::newRow("no: let go") << Prompter::No << int(HotWebRecovery::Discarded) << 1 << false;
        QTest::newRow("cancel: asked next time")
            << Prompter::Cancel << int(HotWebRecovery::Kept) << 1 << true;
    }
    void offeredBack()
    {
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QFETCH(int, folders);
        QFETCH(bool, keptFileStays);
        EndRunUnsaved();
        const QString kept = m_file + QStringLiteral(".recovery");
        // Beside the file, for its owner alone; the file itself untouched.
        QVERIFY(QFileInfo::exists(kept));
        QCOMPARE(QFileInfo(kept).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QCOMPARE(ReadWholeFile(m_file), Saved);

        // The next start.
        HotWebCollection next;
        QCOMPARE(next.LoadHotWebFile(m_file).Status, HotWebLoad::Loaded);
        ScriptedPrompter prompts;
        prompts.Queue(answer);
        QCOMPARE(int(OfferHotWebRecovery(next, prompts)), outcome);
        QCOMPARE(prompts.CallCount(), 1);
        QCOMPARE(prompts.LastCall().variant, ScriptedPrompter::VariantYesNoCancel);
        QVERIFY(prompts.LastCall().text.contains(QDir::toNativeSeparators(m_file)));
        QCOMPARE(Folders(next).size(), folders);
        QCOMPARE(QFileInfo::exists(kept), keptFileStays);
        // Taken back: the open file keeps its name and asks to be saved.
        QCOMPARE(next.HotWebFileName, QFileInfo(m_file).absoluteFilePath());
        QCOMPARE(next.HotWebModified, answer == Prompter::Yes);
        QCOMPARE(ReadWholeFile(m_file), Saved);
    }

    // Nothing unsaved: nothing written, nothing asked.
    void nothingUnsaved()
    {
        HotWebCollection run;
        QCOMPARE(run.LoadHotWebFile(m_file).Status, HotWebLoad::Loaded);
        QVERIFY(KeepUnsavedHotWeb(run).Ok);
        QVERIFY(!QFileInfo::exists(HotWebRecoveryPath(run)));
        ScriptedPrompter prompts;
        QCOMPARE(OfferHotWebRecovery(run, prompts), HotWebRecovery::None);
        QCOMPARE(prompts.CallCount(), 0);
    }

    // The kept file goes through the program's one writer: a full disk
    // leaves no half file and says so.
    void writtenWhole()
    {
        HotWebCollection run;
        QCOMPARE(run.LoadHotWebFile(m_file).Status, HotWebLoad::Loaded);
        run.HotWebModified = true;
        QStringList written;
        SetWriteFaultHookForTests([&written](const QString &path, WriteStep step) {
            written << path;
            return step == WriteStep::Flush ? WriteFault::Fail : WriteFault::None;
        });
        const auto unhook = qScopeGuard([] { SetWriteFaultHookForTests({}); });
        const SaveResult r = KeepUnsavedHotWeb(run);
        QVERIFY(!r.Ok);
        QVERIFY(written.contains(HotWebRecoveryPath(run)));
        QVERIFY(!QFileInfo::exists(HotWebRecoveryPath(run)));
    }

    // A kept file that cannot be read any more stays, and the user is told.
    void unreadableKeptFile()
    {
        HotWebCollection next;
        QCOMPARE(next.LoadHotWebFile(m_file).Status, HotWebLoad::Loaded);
        QVERIFY(WriteWholeFile(HotWebRecoveryPath(next), "not bookmarks at all\r\n"));
        ScriptedPrompter prompts;
        prompts.Queue(Prompter::Yes);
        QCOMPARE(OfferHotWebRecovery(next, prompts), HotWebRecovery::Failed);
        QCOMPARE(prompts.LastCall().kind, int(Prompter::Warning));
        QVERIFY(QFileInfo::exists(HotWebRecoveryPath(next)));
        QCOMPARE(Folders(next), QStringList{QStringLiteral("Saved")});
        QVERIFY(!next.HotWebModified);
    }
};

QTEST_GUILESS_MAIN(TestHotWebRecovery)
#include "tst_hotwebrecovery.moc"
