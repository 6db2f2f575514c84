/*
 * Turns help topics as callers write them into page paths, anchors and qthelp addresses for the
 * help engine, and locates the collection file. HelpPagePath and HelpTopicAnchor both cut the
 * topic after its last "::". The first keeps what comes before "#", the second what follows it.
 * HelpPageUrl then joins the two under the help's namespace and virtual folder.
 */
#include "base/platform/helpviewer.h"

#include <QDir>
#include <QStringList>

namespace {

// The topic without the help file's name in front and without its anchor.
QString TopicBody(const QString &topic)
{
    QString body = topic.trimmed();
    // With lastIndexOf, "C:/x/Tollbeam Help.chm::/Welcome.htm#top" becomes "/Welcome.htm#top",
    // then "/Welcome.htm" once the anchor is cut.
    const qsizetype separator = body.lastIndexOf(QStringLiteral("::"));
    if (separator >= 0)
        body = body.mid(separator + 2);
    const qsizetype hash = body.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        body.truncate(hash);
    return body;
}

} // namespace

QString HelpPagePath(const QString &topic)
{
    QString body = TopicBody(topic);
    body.replace(QLatin1Char('\\'), QLatin1Char('/'));

    // Rebuild the path from its segments so that a topic can never point
    // outside the help's own folder.
    QStringList kept;
    const QStringList segments = body.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        const QString part = segment.trimmed();
        // Dot segments are dropped, not resolved, so "a/../b" gives "a/b". The test uses the
        // trimmed segment, but the untrimmed one is kept.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            continue;
        kept.append(segment);
    }
    // A topic made only of slashes and dots, or an empty one, ends here.
    if (kept.isEmpty())
        return QString::fromLatin1(HelpWelcomePage);

    // A bare help file name ("Tollbeam Help.chm") names no page.
    const QString last = kept.constLast();
    // A full help file path without "::", such as "C:/Help/Tollbeam Help.chm", leaves a last
    // segment ending in ".chm", which names no page.
    if (last.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive) ||
        last.endsWith(QLatin1String(".qch"), Qt::CaseInsensitive) ||
        last.endsWith(QLatin1String(".qhc"), Qt::CaseInsensitive))
        return QString::fromLatin1(HelpWelcomePage);

    return kept.join(QLatin1Char('/'));
}

QString HelpTopicAnchor(const QString &topic)
{
    const QString trimmed = topic.trimmed();
    // The search starts just after the last "::", or at 0 when there is none (-1 + 1), so a "#" in
    // the help file's name is never taken; "a.chm::/p.htm# sec " gives "sec".
    const qsizetype hash =
        trimmed.indexOf(QLatin1Char('#'), trimmed.lastIndexOf(QStringLiteral("::")) + 1);
    if (hash < 0)
        return {};
    return trimmed.mid(hash + 1).trimmed();
}

QUrl HelpPageUrl(const QString &pagePath, const QString &anchor)
{
    QUrl url;
    url.setScheme(QStringLiteral("qthelp"));
    url.setHost(QString::fromLatin1(HelpNamespace));
    // "Using Tollbeam/Ping/Using Ping.htm" gets the path "/doc/Using Tollbeam/Ping/Using
    // Ping.htm".
    url.setPath(QLatin1Char('/') + QString::fromLatin1(HelpVirtualFolder) + QLatin1Char('/') +
                pagePath);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

QString HelpCollectionFile(const QString &sharedDataDir)
{
    return QDir(sharedDataDir).filePath(QString::fromLatin1(HelpCollectionRelativePath));
}
