#pragma once

#include "base/core/money.h"

#include <QObject>
#include <QString>

class Notifier;
class TimingEngine;
class Workspace;

// Desktop notifications for the connection events: a session starts (with
// its provider) and ends (with its time and cost, as of its last second).
// Where they go, and whether they are shown at all, is the notifier's affair.
class SessionNotices : public QObject
{
    Q_OBJECT

public:
    SessionNotices(TimingEngine &engine, Workspace &work, Notifier &notifier,
                   QObject *parent = nullptr);

private:
    void Started();
    void Counted();
    void Ended();

    TimingEngine &m_engine;
    Workspace &m_work;
    Notifier &m_notifier;
    QString m_provider;
    qint64 m_seconds = 0;
    Money m_cost = 0;
};
