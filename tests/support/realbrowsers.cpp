/*
 * Gives tests real browsers to drive while keeping them off every network but loopback.
 * EnterLoopbackOnlyNamespace isolates the process first; LocalPages then serves fixed HTML on a
 * local port whose Url a browser is pointed at. RealBrowser owns one browser process at a time:
 * Start launches it with a rebuilt environment, and Close ends it when the object is destroyed.
 * For Chromium, ChromiumPort reads the DevTools port from the data folder that StartChromium
 * recorded, and EvaluateInChromiumTab uses that port to open a tab and run script in it.
 */
#include "support/realbrowsers.h"
#include "support/testfiles.h"

#include "base/hotweb/browserbridge.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

QString EnterLoopbackOnlyNamespace()
{
    // unshare(CLONE_NEWNET) needs CAP_SYS_ADMIN, so a non-root run is turned away here with a
    // readable reason instead of EPERM.
    if (::geteuid() != 0)
        return QStringLiteral("needs root for a network namespace of its own");
    if (::unshare(CLONE_NEWNET) != 0)
        return QStringLiteral("unshare(CLONE_NEWNET): %1")
            .arg(QString::fromLocal8Bit(strerror(errno)));
    // Any socket will do as a handle for the interface ioctls; a UDP one needs no connection.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    // Zero-filling the request leaves ifr_name terminated even though strncpy copies at most
    // IFNAMSIZ - 1 bytes.
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // Reading the current flags first lets IFF_UP be added to them instead of replacing them; if
    // the read fails, the short-circuit on the next line skips the write.
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    // An empty string means success, which matches the header's contract that callers test
    // isEmpty().
    return up ? QString() : QStringLiteral("the namespace's loopback could not be brought up");
}

LocalPages::LocalPages()
{
    // NoProxy keeps the server from going through any application-wide proxy, so it listens
    // directly.
    m_server.setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the kernel pick a free port; Port() reports the one it chose, so tests running
    // in parallel do not collide.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several queued sockets, so the loop drains them
        // all.
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            Serve(socket);
    });
}

QString LocalPages::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}

void LocalPages::Serve(QTcpSocket *socket)
{
    // The buffer is shared with the lambda below so that bytes from several readyRead calls add up
    // until the header is complete; it lives as long as the connection does.
    auto request = std::make_shared<QByteArray>();
    // Each socket deletes itself once the peer or the server closes the connection; nothing else
    // keeps the pointer.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        request->append(socket->readAll());
        // Only the request head is needed: until the blank line ending the headers has arrived,
        // the lambda waits for more data.
        if (!request->contains("\r\n\r\n"))
            return;
        // The request line "GET /a HTTP/1.1" splits on spaces into method, path and version.
        const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
        // value(1) yields an empty array when the line has no second token, and such a path simply
        // misses. Any query string stays part of the path, so "/a?x" does not match "/a".
        const QByteArray path = line.value(1);
        const bool found = m_pages.contains(path);
        // An unknown path gets a short 404 body, so a test can see a wrong URL in the browser.
        const QByteArray body = found ? m_pages.value(path) : QByteArray("not here");
        // Content-Length is the body's byte count, and Connection: close tells the browser not to
        // reuse the socket, matching the disconnect below.
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                      QByteArray("Content-Type: text/html; charset=utf-8\r\nContent-Length: ") +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // disconnectFromHost closes only after the pending write has been sent; the disconnected
        // signal then triggers deleteLater.
        socket->disconnectFromHost();
    });
}

namespace {

// Prefs that keep a test's Firefox quiet and quick: no updates, reports,
// studies or connectivity checks; the session written every half second.
const QStringList QuietFirefoxPrefs{
    QStringLiteral("app.update.enabled\", false"),
    QStringLiteral("app.normandy.enabled\", false"),
    QStringLiteral("app.shield.optoutstudies.enabled\", false"),
    QStringLiteral("browser.aboutwelcome.enabled\", false"),
    QStringLiteral("browser.shell.checkDefaultBrowser\", false"),
    QStringLiteral("browser.startup.homepage_override.mstone\", \"ignore\""),
    QStringLiteral("browser.safebrowsing.update.enabled\", false"),
    QStringLiteral("browser.safebrowsing.downloads.remote.enabled\", false"),
    QStringLiteral("browser.sessionstore.interval\", 500"),
    QStringLiteral("datareporting.policy.dataSubmissionEnabled\", false"),
    QStringLiteral("datareporting.healthreport.uploadEnabled\", false"),
    QStringLiteral("extensions.update.enabled\", false"),
    QStringLiteral("network.captive-portal-service.enabled\", false"),
    QStringLiteral("network.connectivity-service.enabled\", false"),
    QStringLiteral("toolkit.telemetry.enabled\", false"),
    QStringLiteral("toolkit.telemetry.unified\", false"),
};

} // namespace

RealBrowser::~RealBrowser()
{
    // Ends the browser gracefully on destruction so no headless process outlives the test.
    Close();
}

// An empty result means the program was not found; why is written only in that case, and an
// earlier reason is otherwise left as it was.
QString RealBrowser::Firefox(QString &why)
{
    const QString p = FindBrowserProgram(BrowserIndex::Firefox);
    if (p.isEmpty())
        why = QStringLiteral("Firefox is not installed (package firefox-esr)");
    return p;
}

QString RealBrowser::Chromium(QString &why)
{
    const QString p = FindBrowserProgram(BrowserIndex::Chromium);
    if (p.isEmpty())
        why = QStringLiteral("Chromium is not installed (package chromium)");
    return p;
}

QString RealBrowser::MakeFirefoxProfile(const QString &root, const QString &name,
                                        const QStringList &prefs)
{
    // The profile folder is named after the profile and sits next to profiles.ini, matching
    // IsRelative=1 and Path=name below.
    const QString folder = QDir(root).filePath(name);
    QDir().mkpath(folder);
    // The profiles.ini written here lists this one profile as Profile0 and marks it Default=1, so
    // Firefox picks it without asking.
    WriteWholeFile(QDir(root).filePath(QStringLiteral("profiles.ini")),
                   "[General]\nStartWithLastProfile=1\nVersion=2\n\n[Profile0]\nName=" +
                       name.toUtf8() + "\nIsRelative=1\nPath=" + name.toUtf8() + "\nDefault=1\n");
    QByteArray js;
    // Each pref entry holds the name's closing quote and the value, so wrapping it gives a full
    // line. For example, "app.update.enabled\", false" becomes user_pref("app.update.enabled",
    // false);. Extra prefs come after the quiet ones, so a later line for the same name overrides
    // an earlier one.
    for (const QString &p : QuietFirefoxPrefs + prefs)
        js += "user_pref(\"" + p.toUtf8() + ");\n";
    WriteWholeFile(QDir(folder).filePath(QStringLiteral("user.js")), js);
    return folder;
}

bool RealBrowser::Start(const QString &program, const QStringList &args, const QString &home,
                        QString &why)
{
    // A new QProcess replaces any previous one, so one RealBrowser drives one browser at a time.
    m_process = std::make_unique<QProcess>();
    // A default-constructed QProcessEnvironment is empty, so the browser sees only the variables
    // inserted below and nothing else from the test's environment.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("MOZ_CRASHREPORTER_DISABLE"), QStringLiteral("1"));
    env.insert(QStringLiteral("MOZ_HEADLESS"), QStringLiteral("1"));
    // The profile profiles.ini marks as default is used as it is, instead of
    // a new one made for this installation.
    env.insert(QStringLiteral("MOZ_LEGACY_PROFILES"), QStringLiteral("1"));
    // An address with an unknown transport gives the browser no session bus to reach.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    m_process->setProcessEnvironment(env);
    // Merged channels let Output() return stdout and stderr together, in the order they were
    // written.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(program, args);
    // Failure here covers a missing or non-executable program, reported with QProcess's own error
    // text.
    if (!m_process->waitForStarted(10000)) {
        why = QStringLiteral("%1 did not start: %2").arg(program, m_process->errorString());
        return false;
    }
    return true;
}

bool RealBrowser::StartFirefox(const QString &home, const QStringList &args, QString &why)
{
    const QString program = Firefox(why);
    // Firefox(why) has already filled in why when the program is missing, so the short-circuit
    // returns false without starting anything.
    return !program.isEmpty() &&
           Start(program, QStringList{QStringLiteral("--headless")} + args, home, why);
}

bool RealBrowser::StartChromium(const QString &dataDir, const QStringList &args, QString &why)
{
    const QString program = Chromium(why);
    if (program.isEmpty())
        return false;
    // Kept so ChromiumPort knows where Chromium writes DevToolsActivePort.
    m_dataDir = dataDir;
    QDir().mkpath(dataDir);
    // --remote-debugging-port=0 makes Chromium pick a free port and write it to DevToolsActivePort
    // in the user-data-dir, which is how ChromiumPort learns it.
    const QStringList quiet{
        QStringLiteral("--headless=new"),
        QStringLiteral("--no-sandbox"), // the suite runs as root
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-domain-reliability"),
        QStringLiteral("--metrics-recording-only"),
        QStringLiteral("--password-store=basic"),
        QStringLiteral("--user-data-dir=") + dataDir,
        QStringLiteral("--remote-debugging-port=0"),
    };
    // The data folder also serves as HOME, so nothing Chromium writes lands outside it.
    return Start(program, quiet + args, dataDir, why);
}

quint16 RealBrowser::ChromiumPort(int timeoutMs) const
{
    // The file appears only once Chromium is listening, so its absence means the port is not known
    // yet.
    const QString file = QDir(m_dataDir).filePath(QStringLiteral("DevToolsActivePort"));
    quint16 port = 0;
    (void)QTest::qWaitFor(
        [&] {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                port = quint16(f.readLine().trimmed().toUInt());
            return port != 0;
        },
        timeoutMs);
    // 0 after the time-out, as the header promises.
    return port;
}

qint64 RealBrowser::ProcessId() const
{
    // 0 when no browser was ever started.
    return m_process ? m_process->processId() : 0;
}

void RealBrowser::Kill()
{
    // Killing a process that never started or has already exited is skipped.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
}

void RealBrowser::Close()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // SIGTERM gives the browser a chance to write its session and profile before it exits.
    m_process->terminate();
    // After 15 seconds without an exit, SIGKILL follows, with a further 5-second wait.
    if (!m_process->waitForFinished(15000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString RealBrowser::Output() const
{
    // readAll drains the buffer, so each call returns only the output that came since the previous
    // call.
    return m_process ? QString::fromLocal8Bit(m_process->readAll()) : QString();
}

QString EvaluateInChromiumTab(quint16 port, const QString &url, const QString &expression,
                              QString &why)
{
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    // PUT /json/new?<url> asks Chromium's DevTools HTTP endpoint to open a new tab on url and
    // describe it as JSON.
    QNetworkRequest open(
        QUrl(QStringLiteral("http://127.0.0.1:%1/json/new?%2").arg(port).arg(url)));
    // The empty body is sent with PUT because newer Chromium refuses GET on this endpoint. The
    // reply belongs to network and goes away with it on the early return.
    QNetworkReply *reply = network.put(open, QByteArray());
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 15000) ||
        reply->error() != QNetworkReply::NoError) {
        why = QStringLiteral("no new tab: %1").arg(reply->errorString());
        return {};
    }
    // The tab's description carries webSocketDebuggerUrl, the per-tab socket that protocol
    // commands are sent to.
    const QString socketUrl = QJsonDocument::fromJson(reply->readAll())
                                  .object()
                                  .value(QLatin1String("webSocketDebuggerUrl"))
                                  .toString();
    reply->deleteLater();
    QWebSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QJsonObject answer;
    int id = 0;
    // The handler keeps only the reply whose id matches the latest request; events carry no id, so
    // toInt() gives 0 and, once id is at least 1, they never match.
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &text) {
        const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
        if (m.value(QLatin1String("id")).toInt() == id)
            answer = m;
    });
    // Opening is asynchronous, so success is judged by polling the state below.
    socket.open(QUrl(socketUrl));
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                         10000)) {
        why =
            QStringLiteral("no DevTools connection to %1: %2").arg(socketUrl, socket.errorString());
        return {};
    }
    // The page may not have its APIs yet: asked again until it answers.
    const QDeadlineTimer deadline(20000);
    // Each attempt sends Runtime.evaluate, waits up to 10 seconds for its reply, and retries after
    // 250 ms if the page threw or the protocol reported an error, until 20 seconds have passed.
    while (!deadline.hasExpired()) {
        // Clearing answer drops anything the handler stored before, and bumping id makes a late
        // reply to an earlier attempt no longer match.
        answer = {};
        ++id;
        // awaitPromise makes the reply wait until a promise settles, and returnByValue puts the
        // value itself in result.result.value instead of a remote object reference.
        socket.sendTextMessage(QString::fromUtf8(
            QJsonDocument(
                QJsonObject{{QStringLiteral("id"), id},
                            {QStringLiteral("method"), QStringLiteral("Runtime.evaluate")},
                            {QStringLiteral("params"),
                             QJsonObject{{QStringLiteral("expression"), expression},
                                         {QStringLiteral("awaitPromise"), true},
                                         {QStringLiteral("returnByValue"), true}}}})
                .toJson(QJsonDocument::Compact)));
        // No reply at all within 10 seconds ends the retries at once.
        if (!QTest::qWaitFor([&] { return !answer.isEmpty(); }, 10000))
            break;
        // Protocol replies nest: answer.result holds the evaluation, whose own result.value holds
        // the script's value.
        const QJsonObject result = answer.value(QLatin1String("result")).toObject();
        // An exception in the script shows up as exceptionDetails and a rejected command as a
        // top-level error; either one leads to a retry.
        if (!result.contains(QLatin1String("exceptionDetails")) &&
            !answer.contains(QLatin1String("error")))
            return result.value(QLatin1String("result"))
                .toObject()
                .value(QLatin1String("value"))
                .toVariant()
                .toString();
        // The whole failing reply is kept as the reason, so the last attempt's message reaches the
        // caller if time runs out.
        why = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        QTest::qWait(250);
    }
    // Empty when the deadline passes or no reply came.
    return {};
}
