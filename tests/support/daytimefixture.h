#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

// A daytime server on loopback for tests: each connection gets the chunks
// of `Chunks`, one write each with a pause between them, and then the
// server closes (unless `KeepOpen`). No chunks and KeepOpen: a server that
// accepts and never answers.
class DaytimeFixture : public QObject
{
    Q_OBJECT

public:
    explicit DaytimeFixture(QObject *parent = nullptr);

    bool Listen();
    quint16 Port() const { return m_server.serverPort(); }
    int Connections() const { return m_connections; }

    QList<QByteArray> Chunks;
    bool KeepOpen = false;
    int PauseMs = 60;

private:
    void Serve();

    QTcpServer m_server;
    int m_connections = 0;
};

// A port on loopback where nothing listens (bound once, then freed).
quint16 UnusedTcpPort();
