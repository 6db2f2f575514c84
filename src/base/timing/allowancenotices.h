#pragma once

#include "base/timing/allowancewatch.h"

#include <QLocale>
#include <QObject>

#include <functional>
#include <memory>

class Notifier;
class Prompter;
class TimingEngine;
class Workspace;

// Tells the user when the running session's provider reaches 80 % and 100 %
// of its data allowance in the billing period: a message in the program and
// a desktop notification (shown where the notifier shows them), once per
// period each. Nothing happens for a provider without an allowance or a
// session whose volume is not counted. When the provider's allowance asks
// for it, reaching 100 % starts the automatic disconnection instead of the
// message (the alarms' window and countdown, set with SetDisconnectAlert).
class AllowanceNotices : public QObject
{
    Q_OBJECT

public:
    AllowanceNotices(TimingEngine &engine, Workspace &work, Prompter &prompts, Notifier &notifier,
                     QObject *parent = nullptr);

    // The words for a level, for the message and the notification.
    static QString Text(AllowanceLevel level, quint64 used, const DataAllowance &allowance,
                        const QLocale &locale = QLocale());

    // Shows the disconnection's countdown with the message; false when it
    // cannot (another alert is on display), and the message is shown instead.
    using DisconnectAlert = std::function<bool(const QString &message)>;
    void SetDisconnectAlert(DisconnectAlert alert) { m_disconnectAlert = std::move(alert); }

private:
    void Second();
    void Reached(AllowanceLevel level, quint64 used, const DataAllowance &allowance);

    TimingEngine &m_engine;
    Prompter &m_prompts;
    Notifier &m_notifier;
    std::unique_ptr<AllowanceWatch> m_watch;
    DisconnectAlert m_disconnectAlert;
};
