/*
 * Drives a shell script that builds and removes a chain of network namespaces, runs commands and
 * nft rule loads inside them through "ip netns exec", and moves the calling thread into the sender
 * namespace and back with setns. Up always starts with Down, and Down leaves the sender namespace
 * first. The prefix Up stores is what the namespace names and the teardown are built from.
 */
#include "support/netnschain.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

// The script's path is fixed at build time from the source folder macro, so tests find it wherever
// they run from.
QString Script()
{
    return QStringLiteral(TOLLBEAM_SOURCE_DIR "/tests/support/netnschain.sh");
}

// Merged channels let the error text include what the command wrote to stderr. A run counts as
// good only if it finishes within 60 seconds, exits normally and returns code 0.
bool Run(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool finished = p.waitForFinished(60000);
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    if (!finished) {
        // A run that timed out is killed and given up to 5 seconds to be reaped before its output
        // is read.
        p.kill();
        p.waitForFinished(5000);
    }
    if (error)
        *error = program + u' ' + args.join(u' ') + QStringLiteral(": ") +
                 QString::fromLocal8Bit(p.readAll()).trimmed();
    return false;
}

} // namespace

QStringList InNamespace(const QString &ns, const QStringList &command)
{
    // For example, namespace "x" and {"nft","-f","-"} give "netns exec x nft -f -". The result is
    // passed to "ip".
    return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns} + command;
}

NetnsChain::~NetnsChain()
{
    Down();
}

QString NetnsChain::MissingReason(bool withDelay)
{
    // The first failing check decides the reason. Root is checked first because nothing else
    // matters without it.
    if (::geteuid() != 0)
        return QStringLiteral("network namespaces need root");
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        return QStringLiteral("the \"ip\" tool (iproute2) is not installed");
    if (!QFileInfo::exists(QStringLiteral("/dev/net/tun")) && withDelay)
        return QStringLiteral("the delay line needs /dev/net/tun");
    if (withDelay && QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        return QStringLiteral("the delay line needs python3");
    return {};
}

bool NetnsChain::Up(const QString &tag, int routers, int delayMs, QString *error)
{
    Down();
    // For example, process 4321 with tag "ttl" gives "tb4321ttl", so the sender is "tb4321ttls"
    // and router 2 is "tb4321ttlr2".
    m_prefix = QStringLiteral("tb%1%2").arg(QCoreApplication::applicationPid()).arg(tag);
    if (Run(Script(),
            {QStringLiteral("up"), m_prefix, QString::number(routers), QString::number(delayMs)},
            error))
        return true;
    // The prefix is already set at this point, so Down asks the script to remove whatever it made
    // before failing.
    Down();
    return false;
}

void NetnsChain::Down()
{
    LeaveSender();
    if (m_prefix.isEmpty())
        return;
    // Teardown output and failures are ignored. The prefix is cleared either way, so a second Down
    // does nothing.
    Run(Script(), {QStringLiteral("down"), m_prefix}, nullptr);
    m_prefix.clear();
}

QString NetnsChain::HopAddress4(int hop)
{
    // Each hop moves the last number on by four. Hop 1 gives 2 and hop 3 gives 10.
    return QStringLiteral("198.51.100.%1").arg(4 * (hop - 1) + 2);
}

QString NetnsChain::HopAddress6(int hop)
{
    // The round trip through QHostAddress turns the written form into its usual compressed text,
    // so zero groups are folded away.
    return QHostAddress(QStringLiteral("2001:db8:0:%1::2").arg(hop - 1)).toString();
}

bool NetnsChain::RunIn(const QString &ns, const QStringList &command, QString *error) const
{
    return Run(QStringLiteral("ip"), InNamespace(ns, command), error);
}

bool NetnsChain::SetPingGroupOpen(bool open, QString *error) const
{
    // A range whose low end is above its high end admits no group, which closes unprivileged ICMP
    // sockets again.
    return RunIn(SenderNamespace(),
                 {QStringLiteral("sysctl"), QStringLiteral("-qw"),
                  open ? QStringLiteral("net.ipv4.ping_group_range=0 2147483647")
                       : QStringLiteral("net.ipv4.ping_group_range=1 0")},
                 error);
}

bool NetnsChain::DropIcmpAt(int router, QString *error) const
{
    // The forward chain drops ICMP passing through the router and the output chain drops ICMP the
    // router sends itself. SilenceRouter keeps only the second.
    return LoadRules(RouterNamespace(router),
                     QStringLiteral("table inet tbdrop {\n"
                                    "  chain forward { type filter hook forward priority 0;\n"
                                    "    meta l4proto { icmp, ipv6-icmp } drop\n  }\n"
                                    "  chain output { type filter hook output priority 0;\n"
                                    "    meta l4proto { icmp, ipv6-icmp } drop\n  }\n"
                                    "}\n"),
                     error);
}

bool NetnsChain::SilenceRouter(int router, QString *error) const
{
    return LoadRules(RouterNamespace(router),
                     QStringLiteral("table inet tbsilent {\n"
                                    "  chain output { type filter hook output priority 0;\n"
                                    "    meta l4proto { icmp, ipv6-icmp } drop\n  }\n"
                                    "}\n"),
                     error);
}

bool NetnsChain::DeleteRules(const QString &ns, const QString &familyAndTable) const
{
    // The table argument is split on spaces, so "inet tbdrop" becomes two arguments. Failure gives
    // only false, with no error text.
    return RunIn(
        ns, QStringList{QStringLiteral("nft"), QStringLiteral("delete"), QStringLiteral("table")} +
                familyAndTable.split(u' '));
}

bool NetnsChain::LoadRules(const QString &ns, const QString &rules, QString *error) const
{
    // Checks for nft on this host first, so a missing tool gives a clear message rather than the
    // output of a failed ip netns exec.
    if (QStandardPaths::findExecutable(QStringLiteral("nft")).isEmpty()) {
        if (error)
            *error = QStringLiteral("nft is not installed");
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ip"),
            InNamespace(ns, {QStringLiteral("nft"), QStringLiteral("-f"), QStringLiteral("-")}));
    // The rules go to nft's standard input, and closing the write channel ends that input so "nft
    // -f -" can finish.
    p.write(rules.toUtf8());
    p.closeWriteChannel();
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    if (error)
        *error = QStringLiteral("nft: ") + QString::fromLocal8Bit(p.readAll());
    return false;
}

bool NetnsChain::EnterSender(QString *error)
{
    const QByteArray path = "/run/netns/" + SenderNamespace().toLocal8Bit();
    const int target = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The home namespace handle is opened only on the first entry, so entering twice still leads
    // back to the namespace the thread started in. thread-self is used because setns moves only
    // the calling thread.
    if (m_home < 0)
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const bool ok = target >= 0 && m_home >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0)
        ::close(target);
    // A failure here leaves the thread in its own namespace while keeping the home handle for
    // LeaveSender.
    if (!ok && error)
        *error = QStringLiteral("cannot enter %1").arg(SenderNamespace());
    return ok;
}

void NetnsChain::LeaveSender()
{
    // Does nothing if the thread never entered. The handle is reset after closing so the next
    // EnterSender opens a fresh one.
    if (m_home < 0)
        return;
    ::setns(m_home, CLONE_NEWNET);
    ::close(m_home);
    m_home = -1;
}
