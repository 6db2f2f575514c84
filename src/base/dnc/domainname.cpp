/*
 * Checks a typed name before it goes to a whois server. It is trimmed and refused for any space,
 * control or format character. It is then converted to its ASCII form with QUrl::toAce and held to
 * 253 characters in all and 63 per label. Each label must be letters, digits and hyphens, with no
 * hyphen at either end.
 */
#include "base/dnc/domainname.h"

#include <QUrl>

namespace {

constexpr int MaxLabel = 63;
constexpr int MaxName = 253;

bool IsLdh(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-';
}

} // namespace

DomainNameCheck DomainNames::Check(const QString &typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return {{}, tr("No domain name was given.")};
    // The message shows CR and LF as \r and \n, so it stays on one line.
    for (const QChar c : name) {
        if (c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return {{},
                    tr("\"%1\" is not a domain name: it holds a space or a control "
                       "character.")
                        .arg(QString(name)
                                 .replace(u'\r', QStringLiteral("\\r"))
                                 .replace(u'\n', QStringLiteral("\\n")))};
    }
    const QString ace = QString::fromLatin1(QUrl::toAce(name));
    const QString bad = tr("\"%1\" is not a domain name: use letters, digits and hyphens, "
                           "with dots between the parts.")
                            .arg(name);
    // toAce gives an empty result for a name it cannot convert.
    if (ace.isEmpty() || ace.size() > MaxName)
        return {{}, bad};
    // A final dot (the root) is allowed; empty parts are not.
    const QString body = ace.endsWith(u'.') ? ace.chopped(1) : ace;
    for (const QStringView label : QStringView(body).split(u'.')) {
        if (label.isEmpty() || label.size() > MaxLabel || label.startsWith(u'-') ||
            label.endsWith(u'-'))
            return {{}, bad};
        for (const QChar c : label) {
            if (!IsLdh(c))
                return {{}, bad};
        }
    }
    // The name returned has no final dot, so "example.com." gives "example.com".
    return {body, {}};
}
