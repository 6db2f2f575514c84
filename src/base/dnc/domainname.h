#pragma once

#include <QCoreApplication>
#include <QString>

// A name as it may go to a whois server: trimmed, international names in
// their ASCII form (IDNA), made of labels of letters, digits and hyphens
// joined by dots. Anything else (a space, a line break, a control
// character) could make the server read a second query, so it is refused
// before any traffic.
struct DomainNameCheck
{
    QString Ace;     // the name to send, when it is one
    QString Problem; // why it is not, for the user; empty when it is
    bool Ok() const { return Problem.isEmpty(); }
};

class DomainNames
{
    Q_DECLARE_TR_FUNCTIONS(DomainNames)

public:
    static DomainNameCheck Check(const QString &typed);
};
