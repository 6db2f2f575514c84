#pragma once

#include "base/dialup/dialupservice.h"
#include "base/dialup/simulatedphonebook.h"
#include "base/platform/volumemeter.h"

#include <QElapsedTimer>

#include <QList>
#include <QString>

// A dial-up service that plays a phone book and its scripts (see
// simulatedphonebook.h and docs/dialup.md) instead of dialling: for demos,
// for trying the program on a computer without a modem, and for tests.
//
// A dial goes through its entry's script on timers, one DialStateChanged per
// step; the connection is listed from the dial on and leaves the list with
// state 8193 or HangUp. A step with an error ends the script there and the
// connection stays listed with that status until HangUp, as a failed dial
// does on the system. Connections made outside the program appear and
// disappear at their times, counted from the service's construction.
// Its connections carry traffic at their entries' rates while connected:
// each has an interface of its own ("simN"), whose counters the service
// itself reads out as a VolumeMeter.
class SimulatedDialUp final : public DialUpService, public VolumeMeter
{
    Q_OBJECT

public:
    explicit SimulatedDialUp(SimulatedPhoneBook book, QObject *parent = nullptr);

    bool Entries(QStringList &names) override;
    bool ActiveConnections(QList<DialConnection> &connections) override;
    bool ConnectionStatus(quint64 handle, DialStatus &status) override;
    int EntryDialParams(const QString &entry, DialParams &params) override;
    int Dial(const QString &entry, const DialParams &params, quint64 &handle) override;
    int HangUp(quint64 handle) override;
    QString ErrorText(int code) const override;
    int CreateEntry() override;
    int EditEntry(const QString &entry) override;
    bool HasEntryEditor() const override;
    bool ConnectedState(quint32 &flags) override;
    QString ConnectionInterface(quint64 handle) const override;
    VolumeMeter *OwnVolumeMeter() override { return this; }
    std::optional<ByteCounters> Read(const QString &interface) override;

    // Why the phone book could not be loaded (empty when it was); the
    // factory sets it when it falls back to an empty phone book.
    QString LoadError() const { return m_loadError; }
    void SetLoadError(const QString &error) { m_loadError = error; }

private:
    struct Connection
    {
        quint64 Handle = 0;
        QString Entry;
        DialStatus Status;
        bool OwnDial = false;
        QElapsedTimer Up; // runs while connected
    };

    const SimulatedEntry *FindEntry(const QString &name) const;
    Connection *Find(quint64 handle);
    void RunStep(quint64 handle, QList<SimulatedStep> steps, int index);
    void Appear(const SimulatedOutside &outside);
    void End(quint64 handle, DialStatus status);

    SimulatedPhoneBook m_book;
    QList<Connection> m_connections; // in the order they were made
    QList<QPair<quint64, DialStatus>> m_ended;
    quint64 m_nextHandle = 1;
    QString m_loadError;
};
