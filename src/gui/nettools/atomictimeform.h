#pragma once

#include <QStringList>
#include <QWidget>

class Clock;
class ClockSetter;
class DaytimeSession;
class DropDownMenu;
class Prompter;
class QComboBox;
class QLineEdit;
class QPushButton;
class TimeDnsLog;

// The "Atomic date and time" tool: asks an Internet time server (daytime or
// SNTP) for the time, shows how far the computer's clock is from it and
// sets the clock when the user agrees.
class TAtomicTimeForm : public QWidget
{
    Q_OBJECT

public:
    TAtomicTimeForm(const Clock &clock, ClockSetter &setter, Prompter &prompts,
                    QWidget *parent = nullptr);
    ~TAtomicTimeForm() override;

    // The server list: three entries of the window and those added at start.
    static QStringList ServerList();
    // "h:mm am/pm weekday, day month year" in the user's language.
    static QString ComputerTimeText(const QDateTime &local);

    // For tests: shorter waits than the real ones.
    void SetTimeoutMs(int ms);

public Q_SLOTS:
    void GetTime();

Q_SIGNALS:
    // The busy animation of the main window runs while this is true.
    void BusyChanged(bool busy);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void UpdateButtons();
    void Confirm(const QString &question);
    void RefreshComputerTime();
    void SetWorking(bool working);

    const Clock &m_clock;
    Prompter &m_prompts;
    DaytimeSession *m_session;
    QLineEdit *m_computerTime;
    QLineEdit *m_server;
    DropDownMenu *m_serverDrop;
    QComboBox *m_protocol;
    QPushButton *m_getTime;
    TimeDnsLog *m_log;
    bool m_working = false;
};
