#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The door a running program keeps open for later starts on the same data
// folder: a local socket named after the folder. A second start that finds
// the folder held asks the holder through it to show its main window, then
// ends.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    // The socket for a data folder, one per user and folder: in
    // $XDG_RUNTIME_DIR when there is one, else in the temporary folder with
    // the user id in its name.
    static QString ServerName(const QString &dataDir);

    explicit InstanceChannel(const QString &dataDir, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Starts answering. Only for the holder of the folder's lock: a socket
    // left by a holder that crashed is removed first. False, with the
    // reason, when the socket cannot be made.
    bool Listen(QString *error = nullptr);
    QString Name() const { return m_name; }

    // Asks the program that answers for `dataDir` to show its main window;
    // true when it confirmed within timeoutMs. Blocks (for a start that has
    // nothing else to do).
    static bool AskToShow(const QString &dataDir, int timeoutMs = 5000);

Q_SIGNALS:
    // A later start on the same folder asked for the main window.
    void ShowRequested();

private:
    void Serve(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};
