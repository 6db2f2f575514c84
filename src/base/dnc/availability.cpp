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

Availability ReadAvailability(const QString &reply, const QStringList &notFound)
{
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
