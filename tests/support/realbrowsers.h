#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <memory>

// Puts this process into a network namespace of its own holding only a
// loopback interface, before any thread or socket exists: the browsers it
// starts then reach nothing but the pages the test serves. Empty on
// success, the reason otherwise (not root, namespaces not allowed).
QString EnterLoopbackOnlyNamespace();

// Pages served over HTTP/1.1 on 127.0.0.1, from the test's own thread.
class LocalPages final : public QObject
{
public:
    LocalPages();
    quint16 Port() const { return m_server.serverPort(); }
    QString Url(const QString &path) const;
    void Add(const QByteArray &path, const QByteArray &html) { m_pages.insert(path, html); }

private:
    void Serve(class QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_pages;
};

// A real browser started for a test, headless, with a fresh profile in the
// test's folder and automatic updates, telemetry and connectivity checks
// off. It is ended by its own process id when the object goes.
class RealBrowser
{
public:
    ~RealBrowser();

    // The program, or empty with the reason (package missing).
    static QString Firefox(QString &why);
    static QString Chromium(QString &why);

    // A Firefox profile `name` listed in `root`/profiles.ini (as Firefox
    // lists its own), its prefs set; returns the profile's folder. `prefs`
    // are further user_pref lines.
    static QString MakeFirefoxProfile(const QString &root, const QString &name,
                                      const QStringList &prefs = {});

    // Firefox with HOME = `home`, finding its profile as it does for a user.
    bool StartFirefox(const QString &home, const QStringList &args, QString &why);
    // Chromium with its data in `dataDir` and a DevTools port of its own.
    bool StartChromium(const QString &dataDir, const QStringList &args, QString &why);
    // The DevTools port Chromium chose; 0 until it is listening.
    quint16 ChromiumPort(int timeoutMs = 20000) const;

    qint64 ProcessId() const;
    void Kill();  // SIGKILL, as a crash ends it
    void Close(); // SIGTERM, then waits
    QString Output() const;

private:
    bool Start(const QString &program, const QStringList &args, const QString &home, QString &why);

    std::unique_ptr<QProcess> m_process;
    QString m_dataDir;
};

// Evaluates `expression` (a promise is awaited) in a new tab of a running
// Chromium opened on `url`, through the DevTools protocol; the result's
// value as text, or empty with `why`.
QString EvaluateInChromiumTab(quint16 port, const QString &url, const QString &expression,
                              QString &why);
