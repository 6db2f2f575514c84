/*
 * Qt tests that drive the user-table editor and the signed-in user's own-details editor through a
 * shared fixture, checking the table, the stored users file and the prompts raised. Each test
 * builds a UsersFixture, adds users and builds an editor over the fixture's work state and
 * scripted prompter. It then takes a draft from BeginAdd or BeginEdit, changes it and calls Save.
 * Results are read back from memory, from a fresh LoadUsers of the file, and from the prompter's
 * recorded calls. Several tests pass the saved users to UserMayConnect, so the connection rule is
 * checked on values that came through the editor.
 */
#include "base/timing/userrules.h"
#include "base/users/loneuserediting.h"
#include "base/users/usersediting.h"
#include "usersfixture.h"

#include <QTest>

namespace {

// Turns a clock time into seconds since midnight, for example At(23, 59, 59) = 86399 and At(17, 0,
// 1) = 61201.
int At(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}

} // namespace

class TestUsersEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh add draft has an empty name, and its password is set to an empty string rather than
    // left unset. It has the limit on at 180000 seconds (50 hours), a whole-day period and no
    // rights, even when an administrator already exists.
    void addDefaults()
    {
        UsersFixture f;
        f.AddUser(QStringLiteral("Administrator"), true);
        UsersEditing e(f.work, f.prompts);
        const std::optional<UserDraft> d = e.BeginAdd();
        QVERIFY(d);
        QCOMPARE(e.EditMode(), 0);
        QVERIFY(d->LoginName.isEmpty());
        QCOMPARE(d->NewPassword, std::optional<QString>(QString()));
        QVERIFY(d->LimitOn);
        QVERIFY(!d->Barred && !d->IsAdministrator && !d->MayEditTariffs && !d->MayEditAlarms &&
                !d->MayEditCallLog && !d->MayEditProviders);
        QCOMPARE(d->MaxSeconds, 180000);
        QCOMPARE(d->PeriodFrom, 0);
        QCOMPARE(d->PeriodTo, At(23, 59, 59));
    }

    // A new user starts with no usage even in a slot that held one, gets the
    // typed password as a digest, and lands in Users.data.
    void saveNewUser()
    {
        UsersFixture f;
        f.AddUser(QStringLiteral("Administrator"), true);
        // Slot 1 is the next free record after the administrator in slot 0. It is filled with
        // usage and a password so the test can show that Save overwrites them.
        ruser &stale = f.work.Users().Records[1];
        stale.TotalSeconds = 500;
        stale.Uses = 4;
        stale.LastUsed = 46000;
        SetPassword(stale, QStringLiteral("old secret"));
        UsersEditing e(f.work, f.prompts);
        UserDraft d = *e.BeginAdd();
        d.LoginName = QStringLiteral("ann");
        d.NewPassword = QStringLiteral("pa55");
        d.MayEditAlarms = true;
        QVERIFY(e.Save(d));
        QCOMPARE(f.work.Users().Count, quint16(2));
        // Saving an added user moves Current to the new record.
        QCOMPARE(f.work.Users().Current, quint16(1));
        const ruser &u = f.work.Users().Records[1];
        QCOMPARE(u.TotalSeconds, 0);
        QCOMPARE(u.Uses, 0);
        QCOMPARE(u.LastUsed, 0.0);
        QVERIFY(IsPasswordDigest(u.Password));
        QVERIFY(VerifyPassword(u, QStringLiteral("pa55")));

        UserTable reloaded;
        // Reloading from disk proves Save wrote the table, not just the in-memory copy.
        QCOMPARE(f.work.Files().LoadUsers(reloaded), LoadOutcome::Loaded);
        QCOMPARE(reloaded.Records[1].LoginName, QStringLiteral("ann"));
        QVERIFY(reloaded.Records[1].MayEditAlarms);
        QVERIFY(VerifyPassword(reloaded.Records[1], QStringLiteral("pa55")));

        // Added without touching the password: no password, never the slot's old one.
        UserDraft second = *e.BeginAdd();
        // An unset NewPassword means the box was left untouched. For an added user the result must
        // be an empty password, not the digest planted in slot 2 on the next line.
        second.NewPassword.reset();
        second.LoginName = QStringLiteral("bob");
        SetPassword(f.work.Users().Records[2], QStringLiteral("left behind"));
        QVERIFY(e.Save(second));
        QVERIFY(f.work.Users().Records[2].Password.isEmpty());
    }

    // Edit with the password untouched keeps the stored digest as it is; the
    // hidden administrator flag goes through unchanged.
    void editKeepsDigestAndAdminFlag()
    {
        UsersFixture f;
        ruser &admin = f.AddUser(QStringLiteral("Administrator"), true);
        SetPassword(admin, QStringLiteral("root"));
        const QString digest = admin.Password;
        UsersEditing e(f.work, f.prompts);
        // On edit, NewPassword starts unset, so saving without touching it keeps the stored
        // digest.
        UserDraft d = *e.BeginEdit();
        QVERIFY(!d.NewPassword);
        QVERIFY(d.IsAdministrator);
        d.LoginName = QStringLiteral("Boss");
        QVERIFY(e.Save(d));
        QCOMPARE(admin.Password, digest);
        QVERIFY(admin.IsAdministrator);
        QCOMPARE(admin.LoginName, QStringLiteral("Boss"));

        d = *e.BeginEdit();
        // An empty string differs from unset: it clears the password instead of keeping it.
        d.NewPassword = QString();
        QVERIFY(e.Save(d));
        QVERIFY(admin.Password.isEmpty());
    }

    // Delete: never the last user, never an administrator; otherwise the exact
    // question, and Yes moves the later users down.
    void deleteRules()
    {
        UsersFixture f;
        f.AddUser(QStringLiteral("Administrator"), true);
        UsersEditing e(f.work, f.prompts);
        // With a single user, deletion is refused before any question is asked.
        QVERIFY(!e.MayDelete());
        QVERIFY(!e.Delete());
        f.AddUser(QStringLiteral("ann"));
        f.AddUser(QStringLiteral("bob"));
        // Current 0 is the administrator, so Delete refuses and no prompt is shown, as the call
        // count shows.
        f.work.Users().Current = 0;
        QVERIFY(!e.Delete());
        QCOMPARE(f.prompts.CallCount(), 0);

        f.work.Users().Current = 1;
        QVERIFY(e.MayDelete());
        // Queue scripts the answer to the next prompt. No leaves the user in place and Delete
        // returns false.
        f.prompts.Queue(Prompter::No);
        QVERIFY(!e.Delete());
        f.prompts.Queue(Prompter::Yes);
        QVERIFY(e.Delete());
        QCOMPARE(f.prompts.LastCall().text,
                 QStringLiteral("Are you sure you want to remove this User."));
        QCOMPARE(f.prompts.LastCall().kind, int(Prompter::Confirmation));
        // Removing ann at index 1 leaves two users, with bob moved down from index 2.
        QCOMPARE(f.work.Users().Count, quint16(2));
        QCOMPARE(f.work.Users().Records[1].LoginName, QStringLiteral("bob"));

        // The only user is never removed, administrator or not.
        f.work.Users().Count = 1;
        f.work.Users().Records[0].IsAdministrator = false;
        f.work.Users().Current = 0;
        QVERIFY(!e.Delete());
        QCOMPARE(f.prompts.CallCount(), 2);
    }

    // Users made in the editor, checked by the connection rule.
    void editedUserConnectionRule_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("periodFrom");
        QTest::addColumn<int>("periodTo");
        QTest::addColumn<bool>("barred");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("allowed");
        // The rows use a 3600-second limit set in the test. A total of 3600 is refused and 3599 is
        // allowed, so a user may connect only while the total is below the maximum. Both period
        // ends are inclusive: 8:00:00 and 17:00:00 pass, and 17:00:01 fails. A barred
        // administrator passes even with the limit exceeded and noon (43200) outside a 0..0
        // period, while a barred plain user fails.
        const int day = At(23, 59, 59);
        QTest::newRow("limit used up") << 3600 << 0 << day << false << false << 43200 << false;
        QTest::newRow("one second left") << 3599 << 0 << day << false << false << 43200 << true;
        QTest::newRow("period start")
            << 0 << At(8, 0, 0) << At(17, 0, 0) << false << false << At(8, 0, 0) << true;
        QTest::newRow("period end")
            << 0 << At(8, 0, 0) << At(17, 0, 0) << false << false << At(17, 0, 0) << true;
        QTest::newRow("after the period")
            << 0 << At(8, 0, 0) << At(17, 0, 0) << false << false << At(17, 0, 1) << false;
        QTest::newRow("barred administrator") << 9999 << 0 << 0 << true << true << 43200 << true;
        QTest::newRow("barred user") << 0 << 0 << day << true << false << 43200 << false;
    }
    void editedUserConnectionRule()
    {
        QFETCH(int, total);
        QFETCH(int, periodFrom);
        QFETCH(int, periodTo);
        QFETCH(bool, barred);
        QFETCH(bool, admin);
        QFETCH(int, now);
        QFETCH(bool, allowed);
        UsersFixture f;
        f.AddUser(QStringLiteral("Administrator"), true);
        ruser &u = f.AddUser(QStringLiteral("ann"), admin);
        f.work.Users().Current = 1;
        UsersEditing e(f.work, f.prompts);
        UserDraft d = *e.BeginEdit();
        d.LimitOn = true;
        d.MaxSeconds = 3600;
        d.PeriodFrom = periodFrom;
        d.PeriodTo = periodTo;
        d.Barred = barred;
        QVERIFY(e.Save(d));
        // Usage is written straight into the record after Save, so the rule sees this total
        // whatever Save did with usage.
        u.TotalSeconds = total;
        QCOMPARE(UserMayConnect(f.work.Users(), f.work.FindUserByName(QStringLiteral("ann")), now,
                                false),
                 allowed);
    }

    // After the signed-in user's name was changed in the editor that name is
    // unknown, and an unknown name may connect.
    void renamedAwayUserIsUnknown()
    {
        UsersFixture f;
        f.AddUser(QStringLiteral("Administrator"), true);
        ruser &u = f.AddUser(QStringLiteral("ann"));
        u.Barred = true;
        f.work.Users().Current = 1;
        UsersEditing e(f.work, f.prompts);
        UserDraft d = *e.BeginEdit();
        d.LoginName = QStringLiteral("anne");
        QVERIFY(e.Save(d));
        // After the rename, the old name finds no record and the lookup gives -1.
        const int index = f.work.FindUserByName(QStringLiteral("ann"));
        QCOMPARE(index, -1);
        // Index -1 is allowed to connect, even though the record behind the old name is barred.
        QVERIFY(UserMayConnect(f.work.Users(), index, 43200, false));
    }

    void fullTable()
    {
        UsersFixture f;
        // Count is raised to Capacity without adding records. BeginAdd then returns nothing and
        // shows a notice instead of a draft.
        f.work.Users().Count = UserTable::Capacity;
        UsersEditing e(f.work, f.prompts);
        QVERIFY(!e.BeginAdd());
        QCOMPARE(f.prompts.LastCall().variant, ScriptedPrompter::VariantNotice);
    }

    // The own-details editor's two messages, the rename of the signed-in
    // name, and a name that went away.
    void ownDetails_data()
    {
        QTest::addColumn<QString>("name");
        // The "-" marker is turned into an unset optional by the typed lambda in ownDetails.
        QTest::addColumn<QString>("password");     // "-": box untouched
        QTest::addColumn<QString>("confirmation"); // "-": box untouched
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        using O = LoneUserEditing::SaveOutcome;
        const QString inUse = QStringLiteral("The User name is already in use by another user.");
        const QString differ = QStringLiteral("The password in both edit boxes must be the same.");
        QTest::newRow("rename, passwords untouched") << "carol"
                                                     << "-"
                                                     << "-" << int(O::Stored) << QString();
        QTest::newRow("new password twice") << "ann"
                                            << "x1"
                                            << "x1" << int(O::Stored) << QString();
        QTest::newRow("name of another user") << "bob"
                                              << "-"
                                              << "-" << int(O::NameInUse) << inUse;
        QTest::newRow("passwords differ") << "ann"
                                          << "x1"
                                          << "x2" << int(O::PasswordsDiffer) << differ;
        // A new password with the confirmation box untouched counts as the two boxes differing.
        QTest::newRow("confirmation untouched") << "ann"
                                                << "x1"
                                                << "-" << int(O::PasswordsDiffer) << differ;
    }
    void ownDetails()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        UsersFixture f;
        ruser &ann = f.AddUser(QStringLiteral("ann"));
        SetPassword(ann, QStringLiteral("old"));
        const QString digest = ann.Password;
        f.AddUser(QStringLiteral("bob"));
        // SignIn sets the work state's user name, which LoneUserEditing uses to find the record it
        // edits.
        f.work.SignIn(QStringLiteral("ann"));
        LoneUserEditing e(f.work, f.prompts);
        QVERIFY(e.BeginEdit());
        const auto typed = [](const QString &t) {
            return t == u"-" ? std::nullopt : std::optional<QString>(t);
        };
        const auto result = e.Save(name, typed(password), typed(confirmation));
        QCOMPARE(int(result), outcome);
        // An empty message marks the success rows. In those, no prompt is shown, editing ends, and
        // both the sign-in name and the record take the new name. The digest is kept unless a
        // password was typed, and the file holds the new name.
        if (message.isEmpty()) {
            QCOMPARE(f.prompts.CallCount(), 0);
            QVERIFY(!e.IsEditing());
            QCOMPARE(f.work.User().Name, name);
            QCOMPARE(ann.LoginName, name);
            if (password == u"-")
                QCOMPARE(ann.Password, digest);
            else
                QVERIFY(VerifyPassword(ann, password));
            UserTable reloaded;
            QCOMPARE(f.work.Files().LoadUsers(reloaded), LoadOutcome::Loaded);
            QCOMPARE(reloaded.Records[0].LoginName, name);
        } else {
            // Failure rows show exactly one notice with the exact text. The editor stays in
            // editing mode, and the sign-in name and password are left unchanged.
            QCOMPARE(f.prompts.LastCall().text, message);
            QCOMPARE(f.prompts.LastCall().kind, int(Prompter::Confirmation));
            QCOMPARE(f.prompts.LastCall().variant, ScriptedPrompter::VariantNotice);
            QVERIFY(e.IsEditing());
            QCOMPARE(f.work.User().Name, QStringLiteral("ann"));
            QCOMPARE(ann.Password, digest);
        }
    }

    void ownDetailsUserGone()
    {
        UsersFixture f;
        ruser &ann = f.AddUser(QStringLiteral("ann"));
        ann.MaxSeconds = 100;
        ann.TotalSeconds = 130;
        f.work.SignIn(QStringLiteral("ann"));
        LoneUserEditing e(f.work, f.prompts);
        // Remaining time is MaxSeconds minus TotalSeconds, here 100 - 130 = -30, so it can go
        // below zero.
        QCOMPARE(e.Details()->RemainingSeconds, qint64(-30));
        QVERIFY(e.BeginEdit());
        // The record is renamed behind the editor's back, so the signed-in name ann no longer
        // matches any user.
        ann.LoginName = QStringLiteral("renamed elsewhere");
        QCOMPARE(e.Save(QStringLiteral("x"), std::nullopt, std::nullopt),
                 LoneUserEditing::SaveOutcome::UserGone);
        QVERIFY(!e.IsEditing());
        QCOMPARE(ann.LoginName, QStringLiteral("renamed elsewhere"));
        QCOMPARE(f.work.User().Name, QStringLiteral("ann"));
        QVERIFY(!e.Details());
    }
};

// Runs the test class under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestUsersEditing)
#include "tst_usersediting.moc"
