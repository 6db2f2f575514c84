/*
 * Builds the log-in dialog and checks the entered name and password. The constructor loads the
 * user table once, reports any problem with it through the prompter, and lays out a picture, a
 * band, a two-field form and OK, Cancel and Help buttons. TryLogin checks against that table kept
 * in m_users. On a match it may upgrade the stored password, remember the name and accept;
 * otherwise it asks whether to retry and rejects on any answer but Yes. The files, store and
 * prompter are held by reference and must outlive the dialog; the clock is used only while
 * constructing.
 */
#include "gui/core/splash.h"

#include "base/core/login.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "gui/widgets/icons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSplash::TSplash(const DataFiles &files, SettingsStore &store, Prompter &prompter, Clock &clock,
                 std::function<void(const QString &)> showHelp, QWidget *parent)
    : QDialog(parent), m_files(files), m_store(store), m_prompter(prompter),
      m_showHelp(std::move(showHelp))
{
    setObjectName(QStringLiteral("TSplash"));
    setWindowTitle(tr("Welcome to Tollbeam"));
    setWindowIcon(TollbeamIcon(QStringLiteral("tollbeam")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The help opened from here stays usable while the log-in waits.
    setWindowModality(Qt::WindowModal);

    // The clock gives today's date to the loader and is not kept.
    const LoginUsers login = LoadLoginUsers(files, clock.Today());
    m_users = login.Users;
    // A users file that was damaged, unreadable or without an administrator
    // is told of before anybody tries to sign in.
    if (const QString problem = DescribeLoginUsers(files, login); !problem.isEmpty())
        m_prompter.ShowNotice(Prompter::Warning, problem);
    // A failed write is reported on its own, so both warnings can appear; neither stops the dialog
    // from being built.
    if (!login.WriteResult.Ok)
        m_prompter.ShowNotice(Prompter::Warning, login.WriteResult.Error);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->setPixmap(TollbeamIcon(QStringLiteral("tollbeam")).pixmap(72, 72));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumHeight(96);
    // Without auto-fill the label does not paint its palette's Window colour, and the black
    // background would not show.
    picture->setAutoFillBackground(true);
    QPalette pal = picture->palette();
    pal.setColor(QPalette::Window, Qt::black);
    picture->setPalette(pal);
    layout->addWidget(picture);

    auto *band = new QLabel(tr("Tollbeam v. 2.0"), this);
    band->setObjectName(QStringLiteral("Band"));
    band->setAlignment(Qt::AlignCenter);
    band->setStyleSheet(QStringLiteral(
        "QLabel { background: #1f3b57; color: white; font-weight: bold; padding: 4px; }"));
    layout->addWidget(band);

    auto *form = new QFormLayout;
    form->setContentsMargins(16, 12, 16, 8);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditUserName"));
    m_name->setMaxLength(80);
    // Pre-filled with the last remembered name, which decides the initial focus at the end of the
    // constructor.
    m_name->setText(LastSignedInUser(m_store));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("EditPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(80);
    form->addRow(tr("Tollbeam &user name"), m_name);
    form->addRow(tr("Tollbeam &password"), m_password);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    buttons->setContentsMargins(16, 0, 16, 12);
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    // As the default button, OK is pressed by Enter in either field.
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    QPushButton *help = buttons->addButton(tr("&Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("ButtonHelp"));
    layout->addWidget(buttons);

    // The buttons' clicks are wired directly; OK runs the check rather than accepting, so the
    // dialog accepts only from TryLogin.
    connect(ok, &QPushButton::clicked, this, &TSplash::TryLogin);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { m_showHelp(QStringLiteral("Welcome.htm")); });

    if (m_name->text().isEmpty())
        m_name->setFocus();
    else
        m_password->setFocus();
}

void TSplash::TryLogin()
{
    // Checks against the table loaded when the dialog was built, so later changes to the users
    // file are not seen here.
    if (CheckLogin(m_users, m_name->text(), m_password->text())) {
        // A password of an older install is stored as a digest from now on;
        // when that cannot be written it stays as it was and still signs in.
        if (UpgradeSignedInPassword(m_users, m_name->text(), m_password->text()))
            m_files.SaveUsers(m_users);
        // The name is remembered only after a successful sign-in.
        RememberSignedInUser(m_store, m_name->text());
        accept();
        return;
    }
    const int answer = m_prompter.AskYesNo(
        Prompter::Confirmation, tr("Invalid user name or password. Would you like to try again?"));
    // No, or any answer other than Yes, closes the dialog as rejected.
    if (answer != Prompter::Yes) {
        reject();
        return;
    }
    // The name is kept and only the password is cleared for the next try.
    m_password->clear();
    m_password->setFocus();
}
