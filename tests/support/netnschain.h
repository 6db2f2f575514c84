#pragma once

#include <QString>
#include <QStringList>

// A chain of network namespaces made by a test (netnschain.sh): the sender,
// `routers` routers and the target, with TEST-NET addresses, and optionally
// a user-space delay line on the last link. Everything it made goes when it
// is destroyed, also when a check failed on the way.
class NetnsChain
{
public:
    NetnsChain() = default;
    ~NetnsChain();
    NetnsChain(const NetnsChain &) = delete;
    NetnsChain &operator=(const NetnsChain &) = delete;

    // Why chains cannot be made here (not root, no "ip", no python3 for the
    // delay line), or "" when they can.
    static QString MissingReason(bool withDelay);

    // Makes the chain; names carry this process's id and `tag`.
    bool Up(const QString &tag, int routers, int delayMs, QString *error);
    void Down();

    QString SenderNamespace() const { return m_prefix + u's'; }
    // The sender's end of the first link (a veth device unless the chain has
    // no router and a delay line).
    QString SenderLink() const { return m_prefix + QStringLiteral("l0"); }
    QString RouterNamespace(int router) const { return m_prefix + u'r' + QString::number(router); }
    // The address hop `hop` (1 = router 1, routers + 1 = target) answers from,
    // in its usual text form.
    static QString HopAddress4(int hop);
    static QString HopAddress6(int hop);
    // The name the sender's hosts file gives that hop.
    static QString HopName(int hop) { return QStringLiteral("hop%1.chain.test").arg(hop); }

    // Runs a command in a namespace of the chain; false with its output on failure.
    bool RunIn(const QString &ns, const QStringList &command, QString *error = nullptr) const;
    // Opens or closes unprivileged ICMP for every group in the sender.
    bool SetPingGroupOpen(bool open, QString *error = nullptr) const;
    // Loads nft rules (nft -f syntax) into a namespace of the chain.
    bool LoadRules(const QString &ns, const QString &rules, QString *error = nullptr) const;
    // Removes an nft table loaded so ("inet tbdrop", "ip tbsize").
    bool DeleteRules(const QString &ns, const QString &familyAndTable) const;
    // Makes a router drop every ICMP packet it would forward or send.
    bool DropIcmpAt(int router, QString *error = nullptr) const;
    // Makes a router send no ICMP of its own (no time-exceeded) while it
    // still forwards everyone else's; nft table "inet tbsilent".
    bool SilenceRouter(int router, QString *error = nullptr) const;

    // Moves this process's main thread (and every thread it starts from now
    // on) into the sender's namespace; LeaveSender goes back.
    bool EnterSender(QString *error);
    void LeaveSender();

private:
    QString m_prefix;
    int m_home = -1; // the namespace this thread came from
};

// The command line that runs `program args` inside a namespace, as a user
// of the command-line tool would with "ip netns exec".
QStringList InNamespace(const QString &ns, const QStringList &command);
