/*
 * Tests the TSplash login dialog against a fresh temporary data directory. Each test gets new
 * files and settings from init, builds the dialog through Make with a scripted prompter and a fake
 * clock, then calls TryLogin. It then checks the dialog's result, how many prompts it raised and
 * of what kind, the remembered user name in the settings store, and the users file on disk. The
 * cases cover a first start, exact name and password matching, retrying after a failure, and
 * damaged or missing users files that must still let the default administrator in.
 */
#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"
#include "base/core/userpasswords.h"
#include "base/core/workspace.h"
#include "gui/core/splash.h"
#include "support/fakeclock.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSplash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstStartSignsInAdministrator();
    void loginCases_data();
    void loginCases();
    void noGivesUpAndYesTriesAgain();
    void brokenUsersFileIsSetAside();
    void nobodyIsLockedOut_data();
    void nobodyIsLockedOut();

private:
    // Builds a dialog over the current files, store, prompter and clock, with a help callback that
    // only appends each topic to m_helpTopics. The dialog loads the users file while it is being
    // built, so answers for any warning must be queued before this call.
    std::unique_ptr<TSplash> Make();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DataFiles> m_files;
    std::unique_ptr<SettingsStore> m_store;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    QStringList m_helpTopics;
};

// Qt Test runs this before every test function and every data row. Each row therefore starts with
// no users file and no remembered name. The prompter is cleared, but m_clock is not reset.
void TestSplash::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_files = std::make_unique<DataFiles>(m_dir->path(), quint16(14973));
    m_store = std::make_unique<SettingsStore>(m_dir->path() + QStringLiteral("/tollbeam.conf"));
    m_prompter.Clear();
    m_helpTopics.clear();
}

std::unique_ptr<TSplash> TestSplash::Make()
{
    return std::make_unique<TSplash>(*m_files, *m_store, m_prompter, m_clock,
                                     [this](const QString &topic) { m_helpTopics.append(topic); });
}

void TestSplash::firstStartSignsInAdministrator()
{
    // Precondition for a first start: no name is remembered yet.
    QVERIFY(!m_store->Read(SettingsKeys::Settings::ThisUser));
    auto splash = Make();
    // No users file yet: the first user is made and written.
    QVERIFY(QFileInfo::exists(m_files->PathOf(DataFileId::Users)));
    QCOMPARE(splash->NameBox()->text(), QStringLiteral("Administrator"));
    QCOMPARE(splash->PasswordBox()->echoMode(), QLineEdit::Password);
    // The first administrator has an empty password, so it signs in with no prompt at all.
    splash->TryLogin();
    QCOMPARE(splash->result(), int(QDialog::Accepted));
    QCOMPARE(m_prompter.CallCount(), qsizetype(0));
    QCOMPARE(m_store->Read(SettingsKeys::Settings::ThisUser)->toString(),
             QStringLiteral("Administrator"));
}

void TestSplash::loginCases_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << "Mary"
                           << "s3cret" << true;
    QTest::newRow("wrong password") << "Mary"
                                    << "secret" << false;
    QTest::newRow("password case") << "Mary"
                                   << "S3CRET" << false;
    // Names match case-sensitively, like passwords, so "mary" and "administrator" are refused.
    QTest::newRow("name case") << "mary"
                               << "s3cret" << false;
    QTest::newRow("lower-case administrator") << "administrator"
                                              << "" << false;
    QTest::newRow("administrator") << "Administrator"
                                   << "" << true;
    QTest::newRow("unknown") << "Nobody"
                             << "" << false;
}

void TestSplash::loginCases()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    {
        // Loads the users table, making the first user if none exists. Mary goes into slot 1 and
        // Count is raised to 2, so the saved table holds the default user and Mary.
        LoginUsers login = LoadLoginUsers(*m_files, m_clock.Today());
        UserTable &users = login.Users;
        ruser &mary = users.Records[1];
        mary.LoginName = QStringLiteral("Mary");
        SetPassword(mary, QStringLiteral("s3cret"));
        users.Count = 2;
        QVERIFY(m_files->SaveUsers(users).Ok);
    }
    // The remembered name fills the name box even though no user of that name exists.
    m_store->Write(SettingsKeys::Settings::ThisUser, QStringLiteral("Previous"));
    auto splash = Make();
    QCOMPARE(splash->NameBox()->text(), QStringLiteral("Previous"));
    splash->NameBox()->setText(name);
    splash->PasswordBox()->setText(password);
    // A failed login asks once and gives up on this No. On success the queued answer stays unused,
    // which is why CallCount is then 0.
    m_prompter.Queue(Prompter::No);
    splash->TryLogin();
    QCOMPARE(splash->result() == QDialog::Accepted, accepted);
    QCOMPARE(m_prompter.CallCount(), accepted ? qsizetype(0) : qsizetype(1));
    // The remembered name changes only on success.
    QCOMPARE(m_store->Read(SettingsKeys::Settings::ThisUser)->toString(),
             accepted ? name : QStringLiteral("Previous"));
}

void TestSplash::noGivesUpAndYesTriesAgain()
{
    auto splash = Make();
    // The dialog is shown so that isVisible can tell a retry (still shown) apart from giving up
    // (hidden).
    splash->show();
    splash->PasswordBox()->setText(QStringLiteral("wrong"));
    m_prompter.Queue(Prompter::Yes);
    splash->TryLogin();
    QCOMPARE(m_prompter.LastCall().text,
             QStringLiteral("Invalid user name or password. Would you like to try again?"));
    QCOMPARE(m_prompter.LastCall().kind, int(Prompter::Confirmation));
    QVERIFY(splash->isVisible());
    QVERIFY(splash->PasswordBox()->text().isEmpty()); // cleared for the next try
    splash->PasswordBox()->setText(QStringLiteral("wrong again"));
    m_prompter.Queue(Prompter::No);
    splash->TryLogin();
    QVERIFY(!splash->isVisible());
    QCOMPARE(splash->result(), int(QDialog::Rejected));
}

void TestSplash::brokenUsersFileIsSetAside()
{
    // A file of 100 'x' bytes that cannot be loaded as a users table. The queued Cancel answers
    // the warning that Make raises.
    const QByteArray broken(100, 'x');
    QVERIFY(WriteWholeFile(m_files->PathOf(DataFileId::Users), broken));
    m_prompter.Queue(Prompter::Cancel);
    auto splash = Make();
    // The set-aside copy holds the broken bytes unchanged.
    QCOMPARE(ReadWholeFile(m_files->SetAsidePathOf(DataFileId::Users)), broken);
    // The user is told which file was set aside and where the copy is.
    QCOMPARE(m_prompter.CallCount(), qsizetype(1));
    QCOMPARE(m_prompter.LastCall().kind, int(Prompter::Warning));
    QVERIFY(m_prompter.LastCall().text.contains(m_files->PathOf(DataFileId::Users)));
    QVERIFY(m_prompter.LastCall().text.contains(m_files->SetAsidePathOf(DataFileId::Users)));
    // Nobody is locked out: the default administrator signs in, and the
    // mended file holds that administrator.
    splash->TryLogin();
    QCOMPARE(splash->result(), int(QDialog::Accepted));
    UserTable stored;
    // After the login, the users file loads cleanly again.
    QCOMPARE(m_files->LoadUsers(stored), LoadOutcome::Loaded);
    QVERIFY(HasUsableAdministrator(stored));
}

void TestSplash::nobodyIsLockedOut_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("toldOf");
    // A missing file is treated as a first start, not as damage, so no warning is expected for it.
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("empty file") << "empty file" << true;
    QTest::newRow("no users in use") << "count 0" << true;
    QTest::newRow("cut after a user") << "cut" << true;
    QTest::newRow("administrator's password damaged") << "rounds" << true;
}

void TestSplash::nobodyIsLockedOut()
{
    QFETCH(QString, damage);
    QFETCH(bool, toldOf);
    const QString path = m_files->PathOf(DataFileId::Users);
    {
        LoginUsers first = LoadLoginUsers(*m_files, m_clock.Today());
        UserTable &users = first.Users;
        ruser &mary = users.Records[1];
        mary.LoginName = QStringLiteral("Mary");
        SetPassword(mary, QStringLiteral("s3cret"));
        users.Count = 2;
        // "count 0" saves a table with no user in use. "rounds" replaces slot 0's stored digest
        // with one built by MakePasswordDigest from different arguments.
        if (damage == u"count 0")
            users.Count = 0;
        if (damage == u"rounds")
            users.Records[0].Password =
                MakePasswordDigest(QString(), QByteArray(16, 'k'), 10000000);
        QVERIFY(m_files->SaveUsers(users).Ok);
    }
    QByteArray bytes = ReadWholeFile(path);
    if (damage == u"missing")
        QVERIFY(QFile::remove(path));
    else if (damage == u"empty file")
        QVERIFY(WriteWholeFile(path, {}));
    else if (damage == u"cut")
        QVERIFY(WriteWholeFile(path, bytes.left(DataFileHeaderSize + 2 * ruser::Size - 1)));

    // Cancel answers the warning. For "missing" no warning is raised and the answer stays queued.
    m_prompter.Queue(Prompter::Cancel);
    auto splash = Make();
    QCOMPARE(m_prompter.CallCount(), toldOf ? qsizetype(1) : qsizetype(0));
    if (toldOf)
        QVERIFY2(m_prompter.LastCall().text.contains(path), qPrintable(m_prompter.LastCall().text));
    // Whatever the damage, the administrator with an empty password must sign in, and the file
    // written afterwards must hold a usable administrator.
    splash->NameBox()->setText(QStringLiteral("Administrator"));
    splash->TryLogin();
    QCOMPARE(splash->result(), int(QDialog::Accepted));
    UserTable stored;
    QCOMPARE(m_files->LoadUsers(stored), LoadOutcome::Loaded);
    QVERIFY(HasUsableAdministrator(stored));
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
