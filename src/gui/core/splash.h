#pragma once

#include "base/core/datafiles.h"

#include <QDialog>

#include <functional>

class Clock;
class Prompter;
class QLineEdit;
class SettingsStore;

// The log-in window shown before the main window: a user name and password
// checked against the users file. It reads (and on a first start creates)
// Users.data on its own and remembers the name of a successful log-in.
class TSplash : public QDialog
{
    Q_OBJECT

public:
    TSplash(const DataFiles &files, SettingsStore &store, Prompter &prompter, Clock &clock,
            std::function<void(const QString &topic)> showHelp, QWidget *parent = nullptr);

    const UserTable &Users() const { return m_users; }
    QLineEdit *NameBox() const { return m_name; }
    QLineEdit *PasswordBox() const { return m_password; }

    // The OK button: signs in or asks whether to try again.
    void TryLogin();

private:
    const DataFiles &m_files;
    SettingsStore &m_store;
    Prompter &m_prompter;
    std::function<void(const QString &)> m_showHelp;
    UserTable m_users;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
};
