#pragma once

#include "base/timing/keptvolume.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

class TimingEngine;
class Workspace;

// The data volume readouts beside the session's times and costs.
struct DataReadoutTexts
{
    QString Today;  // "Data today"
    QString Period; // "Data this period": the provider's billing period so far
    QString Left;   // "Allowance left": "7.5 GB of 30.0 GB", or that there is none

    bool operator==(const DataReadoutTexts &) const = default;
};

// Works out the readouts for the provider on display: what the usage
// database keeps for it today and in its billing period (a calendar month
// without an allowance), plus the running segment while a session runs on
// it (when the engine counts volumes), and what is left of its allowance.
class DataReadouts
{
    Q_DECLARE_TR_FUNCTIONS(DataReadouts)

public:
    DataReadouts(Workspace &work, const TimingEngine &engine)
        : m_work(work), m_engine(engine), m_kept(work)
    {
    }

    DataReadoutTexts Texts(const QLocale &locale = QLocale());

private:
    Workspace &m_work;
    const TimingEngine &m_engine;
    KeptVolume m_kept;
};
