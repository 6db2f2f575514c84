#pragma once

#include "base/dnc/whoiserrors.h"

#include <QString>
#include <QStringList>

// What a whois reply says about a name, as a DncResult code, and the text to
// keep for the details (the reply, or why there is none).
struct Availability
{
    int Result = 0;
    QString Text;
};

// The text kept when a server said nothing at all.
QString NoReplyText();

// Reads a reply: an exchange the server did not close after its reply (a
// time-out, a reset, a reply past the cap) → error, its text the reason and
// what arrived; no reply or an error text → error; a refusal or rate limit
// ("limit exceeded", "quota", "try again later", "access denied", ...) →
// error; "NO MATCH", "not a registered" or one of the server's own
// `notFound` phrases → available; anything else → taken.
Availability ReadAvailability(const WhoisReply &reply, const QStringList &notFound);

// True for a reply by which a server refuses to answer now.
bool IsRefusal(const QString &reply);
