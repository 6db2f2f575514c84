#include "base/core/userpasswords.h"
#include "base/core/workspace.h"
#include "gui/editors/loneuser.h"
#include "gui/editors/usersform.h"
#include "support/fakeclock.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Harness
{
    Harness() : work(TestEnvironment(dir.path()), clock)
    {
        work.Start();
        work.Settings().UserDateFormat = QStringLiteral("dd/mm/yyyy");
        work.Settings().UserDateSeparator = u'/';
        work.ApplyFormats();
        ruser &admin = Add(QStringLiteral("Administrator"));
        admin.IsAdministrator = true;
        SetPassword(admin, QStringLiteral("a rather long secret"));
        ruser &ann = Add(QStringLiteral("ann"));
        ann.Uses = 7;
        ann.TotalSeconds = 4000;
        ann.MaxSeconds = 3600;
        ann.LimitOn = true;
        ann.MayEditAlarms = true;
        ann.PeriodFrom = 8 * 3600;
        ann.PeriodTo = 17 * 3600;
        ann.LastUsed = 46000.5;
        SetPassword(ann, QStringLiteral("x"));
    }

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

} // namespace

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
        for (int index : {0, 1}) {
            h.work.Users().Current = quint16(index);
            form.ShowRecord();
            QCOMPARE(form.PasswordBox()->text(), QString(PasswordField::MaskLength, u'*'));
            QCOMPARE(form.PasswordBox()->echoMode(), QLineEdit::Password);
        }
        QCOMPARE(form.NameField()->text(), QStringLiteral("ann"));
        QCOMPARE(form.UsesLabel()->text(), QStringLiteral("7"));
        QCOMPARE(form.TotalTimeLabel()->text(), QStringLiteral("0001:06:40"));
        QCOMPARE(form.LastUsedLabel()->text(), QStringLiteral("09/12/2025"));
        QVERIFY(form.FlagBox(1)->isChecked() && form.FlagBox(5)->isChecked());
        QVERIFY(!form.FlagBox(0)->isChecked());
        QCOMPARE(form.MaxField(0)->value(), 1);
        QCOMPARE(form.FromField(0)->value(), 8);
        QCOMPARE(form.ToField(0)->value(), 17);
        QVERIFY(!form.AdministratorBox()->isVisibleTo(&form));
        QCOMPARE(form.MaxField(0)->maximum(), 9999);
        QVERIFY(!form.FlagBox(0)->isEnabled());
        QVERIFY(form.NameField()->isReadOnly());

        h.work.Users().Records[1].LastUsed = 0;
        form.ShowRecord();
        QCOMPARE(form.LastUsedLabel()->text(), QStringLiteral("Never"));
    }

    // Editing with the password untouched keeps the digest; typing replaces
    // the mask whole, and the typed password is stored as a digest.
    void passwordField()
    {
        Harness h;
        h.work.Users().Current = 1;
        const QString digest = h.work.Users().Records[1].Password;
        Tusersform form(h.work, h.prompter);
        form.show();
        QSignalSpy editing(&form, &EditorPanel::EditingChanged);
        form.Edit();
        QCOMPARE(editing.count(), 1);
        QVERIFY(!form.ReportButton()->isEnabled());
        form.FlagBox(0)->setChecked(true);
        form.Save();
        QVERIFY(!form.IsEditing());
        QVERIFY(form.ReportButton()->isEnabled());
        QCOMPARE(h.work.Users().Records[1].Password, digest);
        QVERIFY(h.work.Users().Records[1].MayEditTariffs);

        form.Edit();
        form.PasswordBox()->setFocus();
        QTest::keyClicks(form.PasswordBox(), QStringLiteral("n3w"));
        QCOMPARE(form.PasswordBox()->text(), QStringLiteral("n3w"));
        form.Save();
        QVERIFY(VerifyPassword(h.work.Users().Records[1], QStringLiteral("n3w")));

        form.Edit();
        QTest::keyClick(form.PasswordBox(), Qt::Key_Backspace);
        QCOMPARE(form.PasswordBox()->Typed(), std::optional<QString>(QString()));
        form.Cancel();
        QVERIFY(VerifyPassword(h.work.Users().Records[1], QStringLiteral("n3w")));
    }

    void addAndDelete()
    {
        Harness h;
        Tusersform form(h.work, h.prompter);
        form.show();
        form.Add();
        QVERIFY(form.IsEditing());
        QCOMPARE(form.EditMode(), 0);
        QVERIFY(form.NameField()->text().isEmpty());
        QVERIFY(form.PasswordBox()->text().isEmpty());
        QVERIFY(form.FlagBox(5)->isChecked());
        QCOMPARE(form.MaxField(0)->value(), 50);
        QCOMPARE(form.ToField(0)->value(), 23);
        QCOMPARE(form.ToField(2)->value(), 59);
        QTest::keyClicks(form.NameField(), QStringLiteral("carol"));
        form.Save();
        QCOMPARE(h.work.Users().Count, quint16(3));
        QCOMPARE(h.work.Users().Current, quint16(2));
        QCOMPARE(h.work.Users().Records[2].LoginName, QStringLiteral("carol"));
        QCOMPARE(h.work.Users().Records[2].MaxSeconds, 180000);
        QVERIFY(h.work.Users().Records[2].Password.isEmpty());

        h.prompter.Queue(Prompter::Yes);
        form.Delete();
        QCOMPARE(h.work.Users().Count, quint16(2));
        h.work.Users().Current = 0; // the administrator
        form.Delete();
        QCOMPARE(h.prompter.CallCount(), 1);
    }

    void report()
    {
        Harness h;
        Tusersform form(h.work, h.prompter);
        const QString path = h.dir.path() + QStringLiteral("/users.txt");
        form.SetReportFileAsker([&] { return path; });
        form.ExportReport();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith("Total users:\t2\r\n"));

        form.SetReportFileAsker([&] { return h.dir.path() + QStringLiteral("/no/dir/r.txt"); });
        form.ExportReport();
        QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Error));
    }

    // The own-details editor: figures, masks, the two messages with the
    // cursor where it belongs, and the rename of the signed-in name.
    void loneUser()
    {
        Harness h;
        h.work.CurrentUserName = QStringLiteral("ann");
        TLoneUser editor(h.work, h.prompter);
        editor.show();
        editor.ShowRecord();
        QCOMPARE(editor.UsesLabel()->text(), QStringLiteral("7"));
        QCOMPARE(editor.TotalTimeLabel()->text(), QStringLiteral("0001:06:40"));
        QCOMPARE(editor.MaximumLabel()->text(), QStringLiteral("0001:00:00"));
        QCOMPARE(editor.RemainingLabel()->text(), QStringLiteral("0000:-06:-40"));
        QCOMPARE(editor.PasswordBox()->text(), QString(PasswordField::MaskLength, u'*'));
        QVERIFY(editor.NameField()->isReadOnly());

        editor.Edit();
        QVERIFY(editor.IsEditing());
        editor.NameField()->setText(QStringLiteral("Administrator"));
        editor.Save();
        QVERIFY(editor.IsEditing());
        QCOMPARE(h.prompter.LastCall().text,
                 QStringLiteral("The User name is already in use by another user."));
        QCOMPARE(editor.focusWidget(), editor.NameField());

        editor.NameField()->setText(QStringLiteral("annie"));
        editor.PasswordBox()->setFocus();
        QTest::keyClicks(editor.PasswordBox(), QStringLiteral("abc"));
        editor.Save();
        QCOMPARE(h.prompter.LastCall().text,
                 QStringLiteral("The password in both edit boxes must be the same."));
        QCOMPARE(editor.focusWidget(), editor.ConfirmationBox());
        QTest::keyClicks(editor.ConfirmationBox(), QStringLiteral("abc"));
        editor.Save();
        QVERIFY(!editor.IsEditing());
        QCOMPARE(h.work.CurrentUserName, QStringLiteral("annie"));
        QVERIFY(VerifyPassword(h.work.Users().Records[1], QStringLiteral("abc")));

        // The signed-in name vanished: Save closes the editor, storing nothing.
        QSignalSpy closed(&editor, &TLoneUser::Closed);
        editor.Edit();
        h.work.Users().Records[1].LoginName = QStringLiteral("someone else");
        editor.Save();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!editor.IsEditing());
        QVERIFY(editor.isHidden());
    }
};

QTEST_MAIN(TestUsersForm)
#include "tst_usersform.moc"
