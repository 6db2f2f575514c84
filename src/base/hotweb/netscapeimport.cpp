#include "base/hotweb/netscapeimport.h"

#include "base/core/textlines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Browsers write an icon into every line: large files are usual, but past
// this size a file is not a bookmark file.
constexpr qint64 MaxBookmarkFileBytes = 256LL * 1024 * 1024;

QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

bool MatchesNoCase(const char *at, const char *end, QByteArrayView word)
{
    return end - at >= word.size() && qstrnicmp(at, word.data(), word.size()) == 0;
}

bool IsValueChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '/' || c == ':' || c == '\\' || c == '_';
}

// The tag scan of an already decoded text.
QByteArray ScanDecoded(const QByteArray &decoded, bool outside)
{
    QByteArray out;
    out.reserve(decoded.size());
    int depth = 0;
    for (char c : decoded) {
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (outside) {
            if (depth <= 0) {
                out.append(c);
                depth = 0;
            }
        } else if (depth > 0) {
            out.append(c);
        } else if (depth < 0) {
            depth = 0;
        }
    }
    return out;
}

QByteArray Finished(const QByteArray &text)
{
    return TrimImportedText(DecodeCharacterReferences(text));
}

} // namespace

QByteArray DecodeBookmarkEntities(QByteArray text)
{
    // One pass that gives what replacing each entity in turn gives: an "&"
    // decoded from "&amp;" still starts "&lt;", "&gt;" or "&quot;" with the
    // text after it, as the later replacements would see it; nothing else
    // decoded can start an entity of a later turn.
    qsizetype i = text.indexOf('&');
    if (i < 0)
        return text;
    QByteArray out;
    out.reserve(text.size());
    out.append(text.constData(), i);
    const char *end = text.constEnd();
    const auto later = [end](const char *at, char *decoded) {
        if (MatchesNoCase(at, end, "lt;")) {
            *decoded = '<';
            return 3;
        }
        if (MatchesNoCase(at, end, "gt;")) {
            *decoded = '>';
            return 3;
        }
        if (MatchesNoCase(at, end, "quot;")) {
            *decoded = '"';
            return 5;
        }
        return 0;
    };
    for (const char *at = text.constData() + i; at < end;) {
        if (*at != '&') {
            out.append(*at++);
            continue;
        }
        char decoded = 0;
        if (MatchesNoCase(at, end, "&nbsp;")) {
            out.append(' ');
            at += 6;
        } else if (MatchesNoCase(at, end, "&amp;")) {
            at += 5;
            if (const int n = later(at, &decoded)) {
                out.append(decoded);
                at += n;
            } else {
                out.append('&');
            }
        } else if (const int n = later(at + 1, &decoded)) {
            out.append(decoded);
            at += 1 + n;
        } else {
            out.append(*at++);
        }
    }
    return out;
}

QByteArray TextOutsideTags(const QByteArray &text)
{
    return ScanDecoded(DecodeBookmarkEntities(text), true);
}

QByteArray TextInsideTags(const QByteArray &text)
{
    return ScanDecoded(DecodeBookmarkEntities(text), false);
}

QByteArray ExtractAttribute(const QByteArray &name, const QByteArray &text)
{
    if (name.isEmpty())
        return {};
    qsizetype at = -1;
    for (qsizetype i = 0; i + name.size() <= text.size(); ++i) {
        if (qstrnicmp(text.constData() + i, name.constData(), name.size()) == 0) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return {};
    qsizetype i = text.indexOf('=', at);
    if (i < 0)
        return {};
    ++i;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i >= text.size())
        return {};
    if (text[i] == '"' || text[i] == '\'') {
        const qsizetype from = ++i;
        while (i < text.size() && text[i] != '"' && text[i] != '\'')
            ++i;
        return text.mid(from, i - from);
    }
    const qsizetype from = i;
    while (i < text.size() && IsValueChar(text[i]))
        ++i;
    return text.mid(from, i - from);
}

QByteArray DecodeCharacterReferences(const QByteArray &text)
{
    qsizetype i = text.indexOf("&#");
    if (i < 0)
        return text;
    QByteArray out = text.left(i);
    while (i < text.size()) {
        if (text[i] == '&' && i + 2 < text.size() && text[i + 1] == '#') {
            const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
            qsizetype j = i + (hex ? 3 : 2);
            char32_t code = 0;
            qsizetype digits = 0;
            for (; j < text.size() && digits < 8; ++j, ++digits) {
                const char c = text[j];
                int v;
                if (c >= '0' && c <= '9')
                    v = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    v = c - 'A' + 10;
                else
                    break;
                code = code * (hex ? 16 : 10) + char32_t(v);
            }
            const bool valid = digits > 0 && j < text.size() && text[j] == ';' && code != 0 &&
                               code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            if (valid) {
                out.append(QString::fromUcs4(&code, 1).toUtf8());
                i = j + 1;
                continue;
            }
        }
        out.append(text[i]);
        ++i;
    }
    return out;
}

HotWebImportResult ImportNetscapeFile(const QString &path, qint32 nextFolderId, double now)
{
    QFile file(path);
    if (auto failure = OpenImportFile(file))
        return std::move(*failure);
    if (file.size() > MaxBookmarkFileBytes)
        return ImportFailure(HotWebImport::TooLarge,
                             Translate("%1 is too large for a bookmark file (%2 MB; at most %3 MB "
                                       "are read). Nothing was imported.")
                                 .arg(QDir::toNativeSeparators(path),
                                      QString::number(file.size() / (1024 * 1024)),
                                      QString::number(MaxBookmarkFileBytes / (1024 * 1024))));
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ImportFailure(HotWebImport::Unreadable, ImportReadError(path, file.errorString()));
    qsizetype start = 0;
    const auto nextLine = [&content, &start]() { return TakeLine(content, start); };
    if (content.isEmpty() || nextLine() != "<!DOCTYPE NETSCAPE-Bookmark-file-1>")
        return ImportFailure(HotWebImport::Foreign,
                             Translate("This doesn't appear to be a valid Netscape bookmarks "
                                       "file."));
    ImportBuilder builder(now);
    qint64 c = qint64(nextFolderId) + 1;
    qint64 d = 0;
    while (start < content.size() && !builder.Overflowed()) {
        const QByteArray line = nextLine();
        const bool folder = line.contains("<DT><H3");
        const bool bookmark = line.contains("<DT><A HREF");
        if (folder || bookmark) {
            const QByteArray decoded = DecodeBookmarkEntities(line);
            const QByteArray name = Finished(ScanDecoded(decoded, true));
            if (folder) {
                ++c;
                builder.AddFolder(c, name, d - 1);
            }
            if (bookmark)
                builder.AddBookmark(
                    c, name, Finished(ExtractAttribute("HREF", ScanDecoded(decoded, false))));
        }
        if (line.contains("<DL>"))
            ++d;
        if (line.contains("</DL>"))
            --d;
    }
    return builder.Finish(c, path);
}
