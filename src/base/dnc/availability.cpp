#include "base/dnc/availability.h"

#include "base/dnc/domainlist.h"

#include <QCoreApplication>

QString NoReplyText()
{
    return QCoreApplication::translate("Availability", "No reply from the whois server.");
}

bool IsRefusal(const QString &reply)
{
    static const QStringList refusals{
        QStringLiteral("limit exceeded"),  QStringLiteral("quota"),
        QStringLiteral("try again later"), QStringLiteral("access denied"),
        QStringLiteral("slow down"),       QStringLiteral("too many requests"),
        QStringLiteral("rate limit")};
    for (const QString &phrase : refusals) {
        if (reply.contains(phrase, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace {

// Why an exchange that ended before the server closed it counts for
// nothing, and what arrived before it ended.
QString UnfinishedText(const WhoisReply &reply)
{
    QString reason = WhoisErrorText(reply.Code);
    if (reason.isEmpty())
        reason = QCoreApplication::translate("Availability",
                                             "Error: the exchange with the whois server failed.");
    if (reply.Received == 0)
        return reply.Text.isEmpty() ? reason : reply.Text;
    return reason + QStringLiteral("\r\n") +
           QCoreApplication::translate(
               "Availability",
               "The server did not finish its reply. The part that arrived follows.") +
           QStringLiteral("\r\n\r\n") + reply.Text;
}

} // namespace

Availability ReadAvailability(const WhoisReply &whois, const QStringList &notFound)
{
    // Only a reply the server ended by closing the connection is a whole
    // answer: a cut one may lack the lines that say a name is taken.
    if (!whois.Complete())
        return {DncResult::Error, UnfinishedText(whois)};
    const QString &reply = whois.Text;
    // Silence is no proof that a name is free.
    if (reply.trimmed().isEmpty())
        return {DncResult::Error, NoReplyText()};
    int result = reply.startsWith(QStringLiteral("Error")) ? DncResult::Error : DncResult::Taken;
    if (reply.contains(QStringLiteral("NO MATCH")) ||
        reply.contains(QStringLiteral("not a registered")))
        result = DncResult::Available;
    if (result == DncResult::Taken) {
        for (const QString &phrase : notFound) {
            if (!phrase.isEmpty() && reply.contains(phrase)) {
                result = DncResult::Available;
                break;
            }
        }
    }
    // A server that refuses to answer has said nothing about the name.
    if (IsRefusal(reply))
        result = DncResult::Error;
    return {result, reply};
}
