#include "base/editors/tableediting.h"
#include "support/scriptedprompter.h"

#include <QStringList>
#include <QTest>

namespace {

// An editor of a small list of names, the shape a list editor of its own
// takes: a table that is not a data file, a rule that refuses a draft and
// one that keeps a record from removal.
class NamesEditing : public TableEditing<QString>
{
public:
    static constexpr int Capacity = 3;

    explicit NamesEditing(Prompter &prompts) : TableEditing(prompts) {}

    std::optional<QString> BeginAdd()
    {
        return BeginAddWith([this] { return QStringLiteral("Name %1").arg(Names.size() + 1); });
    }

    QStringList Names;
    int CurrentIndex = 0;
    int Writes = 0;

private:
    bool HasCurrent() const override { return CurrentIndex >= 0 && CurrentIndex < Names.size(); }
    bool IsFull() const override { return Names.size() >= Capacity; }
    QString CurrentDraft() const override { return Names.at(CurrentIndex); }
    bool Accept(const QString &draft) override
    {
        if (!draft.isEmpty())
            return true;
        Prompts().ShowNotice(Prompter::Error, QStringLiteral("empty"));
        return false;
    }
    void Store(const QString &draft) override
    {
        if (Mode() == ::EditMode::Add) {
            Names.append(draft);
            CurrentIndex = int(Names.size() - 1);
        } else {
            Names[CurrentIndex] = draft;
        }
    }
    void WriteFile() override { ++Writes; }
    bool MayRemoveCurrent() const override
    {
        return HasCurrent() && Names.at(CurrentIndex) != u"kept";
    }
    bool RemoveCurrent() override
    {
        Names.removeAt(CurrentIndex);
        return true;
    }
    QString TableFullText() const override { return QStringLiteral("full"); }
    QString RemoveQuestion() const override { return QStringLiteral("remove?"); }
};

} // namespace

class TestTableEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A Save that comes outside an edit, or after Cancel, stores and writes
    // nothing and asks nothing.
    void saveOutsideAnEdit()
    {
        ScriptedPrompter prompts;
        NamesEditing e(prompts);
        e.Names = {QStringLiteral("a")};
        QVERIFY(!e.Save(QStringLiteral("b")));
        QVERIFY(e.BeginEdit());
        e.Cancel();
        QVERIFY(!e.Save(QStringLiteral("b")));
        QCOMPARE(e.Names, QStringList{QStringLiteral("a")});
        QCOMPARE(e.Writes, 0);
        QCOMPARE(prompts.CallCount(), qsizetype(0));
    }

    // The table fills up while a new record is being edited: the table-full
    // notice comes after the draft's own check, the edit stays open as an
    // Add, and a Save once there is room again stores the draft.
    void tableFillsUpDuringAdd()
    {
        ScriptedPrompter prompts;
        NamesEditing e(prompts);
        const std::optional<QString> draft = e.BeginAdd();
        QCOMPARE(draft, QStringLiteral("Name 1"));
        e.Names = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};

        QVERIFY(!e.Save(QString()));
        QCOMPARE(prompts.LastCall().text, QStringLiteral("empty"));
        QVERIFY(!e.Save(*draft));
        QCOMPARE(prompts.LastCall().text, QStringLiteral("full"));
        QCOMPARE(prompts.LastCall().kind, int(Prompter::Warning));
        QVERIFY(e.IsEditing());
        QCOMPARE(e.EditMode(), 0);
        QCOMPARE(e.Writes, 0);

        e.Names.removeLast();
        QVERIFY(e.Save(*draft));
        QCOMPARE(e.Names.last(), QStringLiteral("Name 1"));
        QCOMPARE(e.CurrentIndex, 2);
        QCOMPARE(e.Writes, 1);
        QVERIFY(!e.IsEditing());
    }

    // The record being overwritten goes away: Save ends the edit, stores
    // nothing and writes nothing.
    void recordGoesAwayDuringEdit()
    {
        ScriptedPrompter prompts;
        NamesEditing e(prompts);
        e.Names = {QStringLiteral("a"), QStringLiteral("b")};
        e.CurrentIndex = 1;
        QCOMPARE(e.BeginEdit(), QStringLiteral("b"));
        QCOMPARE(e.EditMode(), 1);
        e.Names.removeLast();
        QVERIFY(!e.Save(QStringLiteral("c")));
        QVERIFY(!e.IsEditing());
        QCOMPARE(e.EditMode(), 0);
        QCOMPARE(e.Names, QStringList{QStringLiteral("a")});
        QCOMPARE(e.Writes, 0);
        QCOMPARE(prompts.CallCount(), qsizetype(0));

        // With no current record there is nothing to edit.
        QVERIFY(!e.BeginEdit());
        QVERIFY(!e.IsEditing());
    }

    // Delete asks only when the record may go; every answer but Yes, and
    // every refusal, leaves the table as it was. Delete never writes.
    void deleteAsksOnlyWhenAllowed_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("after");
        const QStringList all = {QStringLiteral("a"), QStringLiteral("kept"), QStringLiteral("c")};
        QTest::newRow("yes") << 2 << int(Prompter::Yes) << true
                             << QStringList{QStringLiteral("a"), QStringLiteral("kept")};
        QTest::newRow("no") << 2 << int(Prompter::No) << true << all;
        QTest::newRow("kept record") << 1 << int(Prompter::Yes) << false << all;
        QTest::newRow("no current record") << 3 << int(Prompter::Yes) << false << all;
    }
    void deleteAsksOnlyWhenAllowed()
    {
        QFETCH(int, current);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QStringList, after);
        ScriptedPrompter prompts;
        NamesEditing e(prompts);
        e.Names = {QStringLiteral("a"), QStringLiteral("kept"), QStringLiteral("c")};
        e.CurrentIndex = current;
        prompts.Queue(answer);
        QCOMPARE(e.Delete(), asked && answer == Prompter::Yes);
        QCOMPARE(prompts.CallCount(), qsizetype(asked ? 1 : 0));
        if (asked) {
            QCOMPARE(prompts.LastCall().text, QStringLiteral("remove?"));
            QCOMPARE(prompts.LastCall().kind, int(Prompter::Confirmation));
        }
        QCOMPARE(e.Names, after);
        QCOMPARE(e.Writes, 0);
    }
};

QTEST_GUILESS_MAIN(TestTableEditing)
#include "tst_tableediting.moc"
