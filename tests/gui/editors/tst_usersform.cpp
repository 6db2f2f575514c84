/*
 * Qt Test cases for the users editor form and the single-user editor, run against a workspace
 * built in a temporary folder. Harness sets up that workspace with a fake clock, a fixed date
 * format and two users, an administrator and a limited user named ann, plus a scripted prompter
 * that records each message instead of showing it. The helper functions find the editors' widgets
 * by object name, so the tests read and type into the same fields a user would. Each test builds
 * its own Harness, sets the table's Current index, calls ShowRecord, Edit, Save, Cancel, Add or
 * Delete, and then checks the widgets, the stored records and the prompter's calls.
 */
#include "base/core/userpasswords.h"
#include "base/core/workspace.h"
#include "base/users/userstexts.h"
#include "gui/editors/loneuser.h"
#include "gui/editors/usersform.h"
#include "support/fakeclock.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Members are built in declaration order, so dir and clock exist before work's initializer reads
// them, and work is destroyed before the temporary folder is removed.
struct Harness
{
    // The workspace is started first. The date format and separator are then set, and ApplyFormats
    // is called before any record is shown.
    Harness() : work(TestEnvironment(dir.path()), clock)
    {
        work.Start();
        // The test's own users replace the default administrator of a start
        // in an empty folder.
        work.Users() = UserTable();
        work.Settings().UserDateFormat = QStringLiteral("dd/mm/yyyy");
        work.Settings().UserDateSeparator = u'/';
        // ApplyFormats comes after both settings so that they take effect for the labels;
        // display() depends on the dd/mm/yyyy text this produces.
        work.ApplyFormats();
        ruser &admin = Add(QStringLiteral("Administrator"));
        admin.IsAdministrator = true;
        // A long password here and a one-character one for ann let display() check that the mask
        // length does not follow the password.
        SetPassword(admin, QStringLiteral("a rather long secret"));
        ruser &ann = Add(QStringLiteral("ann"));
        ann.Uses = 7;
        // ann's figures feed the display checks: 4000 seconds in total shows as 0001:06:40 (1 h 6
        // min 40 s), and a 3600 maximum puts 1 in the hours box.
        ann.TotalSeconds = 4000;
        ann.MaxSeconds = 3600;
        ann.LimitOn = true;
        ann.MayEditAlarms = true;
        // 8 * 3600 and 17 * 3600 seconds fill the From and To hour boxes with 8 and 17.
        ann.PeriodFrom = 8 * 3600;
        ann.PeriodTo = 17 * 3600;
        // display() checks the date that 46000.5 is shown as, under the format set above.
        ann.LastUsed = 46000.5;
        SetPassword(ann, QStringLiteral("x"));
    }

    // Appends by writing at index Count and then raising Count, so the new record's other fields
    // keep whatever the reset table gave them. There is no capacity check, so the caller must not
    // add past the table's end.
    ruser &Add(const QString &name)
    {
        UserTable &t = work.Users();
        ruser &u = t.Records[t.Count];
        u.LoginName = name;
        t.Count = quint16(t.Count + 1);
        return u;
    }

    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Workspace work;
    ScriptedPrompter prompter;
};

// The editors' widgets, found by object name; both user editors name their
// common fields alike.
QLineEdit *NameField(const QWidget &e)
{
    return Child<QLineEdit>(&e, QStringLiteral("EditLoginName"));
}
PasswordField *PasswordBox(const QWidget &e)
{
    return Child<PasswordField>(&e, QStringLiteral("EditPassword"));
}
PasswordField *ConfirmationBox(const QWidget &e)
{
    return Child<PasswordField>(&e, QStringLiteral("EditConfirmation"));
}
QLabel *LastUsedLabel(const QWidget &e)
{
    return Child<QLabel>(&e, QStringLiteral("LabelLastUsed"));
}
QLabel *TotalTimeLabel(const QWidget &e)
{
    return Child<QLabel>(&e, QStringLiteral("LabelTotalTime"));
}
QLabel *UsesLabel(const QWidget &e)
{
    return Child<QLabel>(&e, QStringLiteral("LabelUses"));
}
QLabel *MaximumLabel(const QWidget &e)
{
    return Child<QLabel>(&e, QStringLiteral("LabelMaximum"));
}
QLabel *RemainingLabel(const QWidget &e)
{
    return Child<QLabel>(&e, QStringLiteral("LabelRemaining"));
}
// 0 tariffs, 1 alarms, 2 call log, 3 providers, 4 barred, 5 limit on.
QCheckBox *FlagBox(const QWidget &e, int which)
{
    // which must lie in 0..5, because it indexes this array directly.
    static const char *const names[] = {"CheckEditTariffs",   "CheckEditAlarms", "CheckEditCallLog",
                                        "CheckEditProviders", "CheckBarred",     "CheckLimit"};
    return Child<QCheckBox>(&e, QLatin1String(names[which]));
}
QCheckBox *AdministratorBox(const QWidget &e)
{
    return Child<QCheckBox>(&e, QStringLiteral("CheckAdministrator"));
}
// Part 0 hours, 1 minutes, 2 seconds.
QSpinBox *TimePart(const QWidget &e, const char *prefix, int part)
{
    static const char *const parts[] = {"Hours", "Minutes", "Seconds"};
    // Object names join the prefix and the part; for example, "Max" with part 0 gives "MaxHours".
    return Child<QSpinBox>(&e, QLatin1String(prefix) + QLatin1String(parts[part]));
}
QSpinBox *MaxField(const QWidget &e, int part)
{
    return TimePart(e, "Max", part);
}
QSpinBox *FromField(const QWidget &e, int part)
{
    return TimePart(e, "From", part);
}
QSpinBox *ToField(const QWidget &e, int part)
{
    return TimePart(e, "To", part);
}
QPushButton *ReportButton(const QWidget &e)
{
    return Child<QPushButton>(&e, QStringLiteral("ButtonReport"));
}

} // namespace

// QTest runs each private slot as one test function.
class TestUsersForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The display of a record; the password is a fixed mask whatever its
    // length, and the administrator box is never shown.
    void display()
    {
        Harness h;
        Tusersform form(h.work, h.prompter);
        form.show();
        // Both records are shown so the mask is checked against a long password and a
        // one-character one. The loop ends with ann current, so the checks below read her record.
        for (int index : {0, 1}) {
            h.work.Users().Current = quint16(index);
            form.ShowRecord();
            QCOMPARE(PasswordBox(form)->text(), QString(PasswordField::MaskLength, u'*'));
            QCOMPARE(PasswordBox(form)->echoMode(), QLineEdit::Password);
        }
        QCOMPARE(NameField(form)->text(), QStringLiteral("ann"));
        QCOMPARE(UsesLabel(form)->text(), QStringLiteral("7"));
        // 4000 s is 1 h 6 min 40 s, with four digits for the hours.
        QCOMPARE(TotalTimeLabel(form)->text(), QStringLiteral("0001:06:40"));
        QCOMPARE(LastUsedLabel(form)->text(), QStringLiteral("09/12/2025"));
        QVERIFY(FlagBox(form, 1)->isChecked() && FlagBox(form, 5)->isChecked());
        QVERIFY(!FlagBox(form, 0)->isChecked());
        QCOMPARE(MaxField(form, 0)->value(), 1);
        QCOMPARE(FromField(form, 0)->value(), 8);
        QCOMPARE(ToField(form, 0)->value(), 17);
        QVERIFY(!AdministratorBox(form)->isVisibleTo(&form));
        // The hours box allows up to 9999, which matches the four hour digits of the time labels.
        QCOMPARE(MaxField(form, 0)->maximum(), 9999);
        // Outside Edit the permission flags are disabled and the name is read-only.
        QVERIFY(!FlagBox(form, 0)->isEnabled());
        QVERIFY(NameField(form)->isReadOnly());

        // A LastUsed of 0 is shown as the word Never instead of a date.
        h.work.Users().Records[1].LastUsed = 0;
        form.ShowRecord();
        QCOMPARE(LastUsedLabel(form)->text(), QStringLiteral("Never"));
    }

    // Editing with the password untouched keeps the digest; typing replaces
    // the mask whole, and the typed password is stored as a digest.
    void passwordField()
    {
        Harness h;
        h.work.Users().Current = 1;
        // This is kept to prove that a Save which never touches the password leaves the stored
        // digest unchanged.
        const QString digest = h.work.Users().Records[1].Password;
        Tusersform form(h.work, h.prompter);
        form.show();
        QSignalSpy editing(&form, &EditorPanel::EditingChanged);
        form.Edit();
        // Edit emits EditingChanged once. The report button stays disabled for the length of the
        // edit and is enabled again by Save.
        QCOMPARE(editing.count(), 1);
        QVERIFY(!ReportButton(form)->isEnabled());
        FlagBox(form, 0)->setChecked(true);
        form.Save();
        QVERIFY(!form.IsEditing());
        QVERIFY(ReportButton(form)->isEnabled());
        QCOMPARE(h.work.Users().Records[1].Password, digest);
        QVERIFY(h.work.Users().Records[1].MayEditTariffs);

        form.Edit();
        PasswordBox(form)->setFocus();
        QTest::keyClicks(PasswordBox(form), QStringLiteral("n3w"));
        QCOMPARE(PasswordBox(form)->text(), QStringLiteral("n3w"));
        form.Save();
        // The record holds a digest, so the check goes through VerifyPassword and not through a
        // string comparison.
        QVERIFY(VerifyPassword(h.work.Users().Records[1], QStringLiteral("n3w")));

        form.Edit();
        // One Backspace removes the whole mask, and Typed() is then an engaged but empty string.
        // Cancel drops it, so n3w still verifies.
        QTest::keyClick(PasswordBox(form), Qt::Key_Backspace);
        QCOMPARE(PasswordBox(form)->Typed(), std::optional<QString>(QString()));
        form.Cancel();
        QVERIFY(VerifyPassword(h.work.Users().Records[1], QStringLiteral("n3w")));
    }

    void addAndDelete()
    {
        Harness h;
        Tusersform form(h.work, h.prompter);
        form.show();
        // Add opens an edit on a blank record with the defaults checked below: limit on, 50
        // maximum hours and a To time of 23:..:59.
        form.Add();
        QVERIFY(form.IsEditing());
        QCOMPARE(form.EditMode(), 0);
        QVERIFY(NameField(form)->text().isEmpty());
        QVERIFY(PasswordBox(form)->text().isEmpty());
        QVERIFY(FlagBox(form, 5)->isChecked());
        QCOMPARE(MaxField(form, 0)->value(), 50);
        QCOMPARE(ToField(form, 0)->value(), 23);
        QCOMPARE(ToField(form, 2)->value(), 59);

        // Nobody could sign in as a user without a name, or as the second
        // of two users with one name: both are refused and the edit stays.
        form.Save();
        QVERIFY(form.IsEditing());
        // Each refusal goes through the prompter, and LastCall holds the most recent message.
        QCOMPARE(h.prompter.LastCall().text, UsersTexts::EmptyLoginName());
        QTest::keyClicks(NameField(form), QStringLiteral("ann"));
        form.Save();
        QVERIFY(form.IsEditing());
        QCOMPARE(h.prompter.LastCall().text, UsersTexts::NameInUseMessage());
        // Neither refused Save added a record.
        QCOMPARE(h.work.Users().Count, quint16(2));
        QCOMPARE(h.prompter.CallCount(), 2);
        // keyClicks appends to the field, so it is cleared first; without this the next name would
        // be anncarol.
        NameField(form)->clear();

        QTest::keyClicks(NameField(form), QStringLiteral("carol"));
        form.Save();
        QCOMPARE(h.work.Users().Count, quint16(3));
        QCOMPARE(h.work.Users().Current, quint16(2));
        QCOMPARE(h.work.Users().Records[2].LoginName, QStringLiteral("carol"));
        // The default of 50 hours is stored as 50 * 3600 = 180000 seconds.
        QCOMPARE(h.work.Users().Records[2].MaxSeconds, 180000);
        // A password that was never typed is stored as an empty string.
        QVERIFY(h.work.Users().Records[2].Password.isEmpty());

        // Yes is queued as the scripted prompter's answer to the delete question.
        h.prompter.Queue(Prompter::Yes);
        form.Delete();
        QCOMPARE(h.work.Users().Count, quint16(2));
        h.work.Users().Current = 0; // the administrator
        form.Delete();
        // Three calls in all: the two refusals, plus one across the two Deletes.
        QCOMPARE(h.prompter.CallCount(), 3);
    }

    // Fields that take no typing look it until Edit; an administrator's
    // connection rules are shown off, with the reason.
    void browseLooksReadOnly()
    {
        Harness h;
        Tusersform form(h.work, h.prompter);
        form.show();
        h.work.Users().Current = 1; // ann
        form.ShowRecord();
        QLineEdit *name = NameField(form);
        const QPalette window = form.palette();
        // In browse mode the name field's Base colour equals the form's Window colour, so the
        // field looks like plain text. Edit restores Base and Cancel returns it to Window.
        QCOMPARE(name->palette().color(QPalette::Base), window.color(QPalette::Window));
        QVERIFY(!Child<QLabel>(&form, QStringLiteral("LabelAdministratorRules"))->isVisible());
        // For a non-administrator the maximum-time box stays enabled.
        QVERIFY(MaxField(form, 0)->isEnabled());

        form.Edit();
        QCOMPARE(name->palette().color(QPalette::Base), window.color(QPalette::Base));
        form.Cancel();
        QCOMPARE(name->palette().color(QPalette::Base), window.color(QPalette::Window));

        h.work.Users().Current = 0; // the administrator
        form.ShowRecord();
        // For the administrator the label with the reason appears. In Edit, the barred flag and
        // the maximum time stay disabled, while permission flags such as tariffs can still be
        // changed.
        QVERIFY(Child<QLabel>(&form, QStringLiteral("LabelAdministratorRules"))->isVisible());
        form.Edit();
        QVERIFY(!FlagBox(form, 4)->isEnabled()); // barred
        QVERIFY(!MaxField(form, 0)->isEnabled());
        QVERIFY(FlagBox(form, 0)->isEnabled());
        form.Cancel();
    }

    void report()
    {
        Harness h;
        Tusersform form(h.work, h.prompter);
        const QString path = h.dir.path() + QStringLiteral("/users.txt");
        // Typed without an extension: ".txt" is added and the user told where.
        form.SetReportFileAsker([&] { return h.dir.path() + QStringLiteral("/users"); });
        // The asker returns a fixed path in place of asking the user for a file.
        form.ExportReport();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Lines end with CR LF, and the last line is the user count, 2 here.
        QVERIFY(file.readAll().endsWith("Total users:\t2\r\n"));
        QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Information));
        QVERIFY(h.prompter.LastCall().text.contains(path));

        // A folder that does not exist makes the export fail, which is reported through the
        // prompter as an Error.
        form.SetReportFileAsker([&] { return h.dir.path() + QStringLiteral("/no/dir/r.txt"); });
        form.ExportReport();
        QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Error));
    }

    // The own-details editor: figures, masks, the two messages with the
    // cursor where it belongs, and the rename of the signed-in name.
    void loneUser()
    {
        Harness h;
        // The editor shows the signed-in user's own record, ann at index 1.
        h.work.SignIn(QStringLiteral("ann"));
        TLoneUser editor(h.work, h.prompter);
        editor.show();
        editor.ShowRecord();
        QCOMPARE(UsesLabel(editor)->text(), QStringLiteral("7"));
        QCOMPARE(TotalTimeLabel(editor)->text(), QStringLiteral("0001:06:40"));
        QCOMPARE(MaximumLabel(editor)->text(), QStringLiteral("0001:00:00"));
        // Remaining is the maximum minus the total: 3600 - 4000 = -400 s, shown with the sign on
        // each part as 0000:-06:-40.
        QCOMPARE(RemainingLabel(editor)->text(), QStringLiteral("0000:-06:-40"));
        QCOMPARE(PasswordBox(editor)->text(), QString(PasswordField::MaskLength, u'*'));
        QVERIFY(NameField(editor)->isReadOnly());

        editor.Edit();
        QVERIFY(editor.IsEditing());
        // Taking another user's name is refused; the edit stays open and focus returns to the name
        // field.
        NameField(editor)->setText(QStringLiteral("Administrator"));
        editor.Save();
        QVERIFY(editor.IsEditing());
        QCOMPARE(h.prompter.LastCall().text,
                 QStringLiteral("The User name is already in use by another user."));
        QCOMPARE(editor.focusWidget(), NameField(editor));

        NameField(editor)->setText(QStringLiteral("annie"));
        PasswordBox(editor)->setFocus();
        // Only the password is typed and the confirmation is left as it was, so Save reports a
        // mismatch and moves focus to the confirmation box.
        QTest::keyClicks(PasswordBox(editor), QStringLiteral("abc"));
        editor.Save();
        QCOMPARE(h.prompter.LastCall().text,
                 QStringLiteral("The password in both edit boxes must be the same."));
        QCOMPARE(editor.focusWidget(), ConfirmationBox(editor));
        QTest::keyClicks(ConfirmationBox(editor), QStringLiteral("abc"));
        editor.Save();
        QVERIFY(!editor.IsEditing());
        // Save renames the signed-in user as well as the record.
        QCOMPARE(h.work.User().Name, QStringLiteral("annie"));
        QVERIFY(VerifyPassword(h.work.Users().Records[1], QStringLiteral("abc")));

        // The signed-in name vanished: Save closes the editor, storing nothing.
        QSignalSpy closed(&editor, &TLoneUser::Closed);
        editor.Edit();
        // Once the record's name is changed behind the editor, no record carries the signed-in
        // name when Save runs.
        h.work.Users().Records[1].LoginName = QStringLiteral("someone else");
        editor.Save();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!editor.IsEditing());
        QVERIFY(editor.isHidden());
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestUsersForm)
#include "tst_usersform.moc"
