/*
 * Reads a Netscape bookmark file into an import result. PieceReader cuts the bytes into text runs
 * and tags, skipping comments and declarations, and keeps quoted attribute values whole.
 * NetscapeReader walks those pieces with a stack of open <DL> lists and gathers the text of each
 * folder heading, link or description until a structural tag ends it. It records folders as a flat
 * list with nesting levels and bookmarks as indices into that list. ImportNetscapeFile checks size
 * and doctype first, then numbers the read folders and hands folders and bookmarks to
 * ImportBuilder. DecodeBookmarkEntities turns references into characters only after tags are
 * found, so decoded markup stays text.
 */
#include "base/hotweb/netscapeimport.h"

#include "base/core/textlines.h"
#include "base/hotweb/bookmarkdates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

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
    // The length check comes first, so the comparison never reads past `end`; letter case is
    // ignored.
    return end - at >= word.size() && qstrnicmp(at, word.data(), word.size()) == 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsNameChar(char c)
{
    // ASCII letters and digits only: these make up tag names such as "H3" and "DT".
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The numeric reference at `at` ("&#...;"): its length, with its character
// appended to `out`; 0 when it is none or names no character.
int NumericReference(const char *at, const char *end, QByteArray &out)
{
    // "&#1;" is the shortest possible reference, so fewer than four bytes cannot hold one.
    if (end - at < 4 || at[0] != '&' || at[1] != '#')
        return 0;
    const bool hex = at[2] == 'x' || at[2] == 'X';
    const char *p = at + (hex ? 3 : 2);
    char32_t code = 0;
    int digits = 0;
    // At most eight digits are read, which keeps `code` within char32_t; in "&#123456789;" the
    // ninth digit is not ';', so the reference is rejected and kept as text.
    for (; p < end && digits < 8; ++p, ++digits) {
        const char c = *p;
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
    // Rejects a missing ';', zero, values past the Unicode range and surrogates. For "&#65;" the
    // digits end at the ';' and 5 is returned with "A" appended.
    if (digits == 0 || p >= end || *p != ';' || code == 0 || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    out.append(QString::fromUcs4(&code, 1).toUtf8());
    return int(p + 1 - at);
}

// One piece of the file: a run of text, or a tag with its name and the text
// between its name and its ">" (its attributes).
struct Piece
{
    // False for a run of text; true for any tag, opening or closing ("</DL>").
    bool IsTag = false;
    bool Closing = false;
    // Views into the reader's text: they stay valid only as long as that text does.
    QByteArrayView Name;
    QByteArrayView Body; // a tag's attributes, or the text
};

// Splits a file into text and tags. Comments and declarations ("<!...>")
// are dropped; a "<" that starts no tag is text. Inside a tag a quoted value
// runs to its own quote, whatever it holds.
class PieceReader
{
public:
    explicit PieceReader(QByteArrayView text) : m_text(text) {}

    bool Next(Piece &piece)
    {
        const qsizetype n = m_text.size();
        while (m_at < n) {
            const qsizetype from = m_at;
            // A text run reaches up to the next '<' that starts a tag, so "a < b<DT>" yields the
            // text "a < b".
            if (m_text[m_at] != '<' || !StartsTag(m_at)) {
                m_at = NextTagStart(m_at + 1);
                piece = {false, false, {}, m_text.sliced(from, m_at - from)};
                return true;
            }
            // StartsTag made sure a byte follows the '<'. A comment runs to "-->" and any other
            // declaration to its first '>'; unterminated, it swallows the rest of the file.
            if (m_text[m_at + 1] == '!') {
                const bool comment = m_text.sliced(m_at).startsWith("<!--");
                const qsizetype end =
                    comment ? m_text.indexOf("-->", m_at + 4) : m_text.indexOf('>', m_at + 2);
                m_at = end < 0 ? n : end + (comment ? 3 : 1);
                continue;
            }
            qsizetype i = m_at + 1;
            // StartsTag guarantees a name character follows a '/', so a closing tag always has a
            // name.
            const bool closing = m_text[i] == '/';
            i += closing;
            const qsizetype nameFrom = i;
            // The name stops at the first byte that is not a letter or digit: "<H3 ADD_DATE=1>"
            // gives the name "H3" and the body " ADD_DATE=1".
            while (i < n && IsNameChar(m_text[i]))
                ++i;
            const qsizetype bodyFrom = i;
            i = TagEnd(i);
            piece = {true, closing, m_text.sliced(nameFrom, bodyFrom - nameFrom),
                     m_text.sliced(bodyFrom, i - bodyFrom)};
            // Steps past the '>'; a tag left open at the end of the file ends the reading.
            m_at = i < n ? i + 1 : n;
            return true;
        }
        return false;
    }

private:
    bool StartsTag(qsizetype at) const
    {
        // A '<' counts as a tag start only before a name character, '!', or '/' plus a name
        // character, so "< b" and "</ " stay text.
        if (at + 1 >= m_text.size())
            return false;
        const char c = m_text[at + 1];
        return IsNameChar(c) || c == '!' ||
               (c == '/' && at + 2 < m_text.size() && IsNameChar(m_text[at + 2]));
    }

    qsizetype NextTagStart(qsizetype from) const
    {
        for (qsizetype i = m_text.indexOf('<', from); i >= 0; i = m_text.indexOf('<', i + 1)) {
            if (StartsTag(i))
                return i;
        }
        return m_text.size();
    }

    // Where the tag whose attributes start at `i` ends (its ">", or the end).
    qsizetype TagEnd(qsizetype i) const
    {
        const qsizetype n = m_text.size();
        while (i < n && m_text[i] != '>') {
            // A quote opens a value only right after '=' (blanks allowed), so a stray apostrophe
            // elsewhere in a tag does not hide its '>'. An unclosed quote runs to the end of the
            // text.
            if (m_text[i] != '=') {
                ++i;
                continue;
            }
            ++i;
            while (i < n && IsBlank(m_text[i]))
                ++i;
            if (i < n && (m_text[i] == '"' || m_text[i] == '\'')) {
                const qsizetype close = m_text.indexOf(m_text[i], i + 1);
                i = close < 0 ? n : close + 1;
            }
        }
        return i;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

// The raw value of the attribute `name` in a tag's attributes; nullopt when
// the tag has no such attribute.
std::optional<QByteArrayView> RawAttribute(QByteArrayView name, QByteArrayView tag)
{
    const qsizetype n = tag.size();
    qsizetype i = 0;
    while (i < n) {
        // Skipping '/' lets a self-closing "<A HREF=x/>" still give its attributes.
        while (i < n && (IsBlank(tag[i]) || tag[i] == '/'))
            ++i;
        const qsizetype nameFrom = i;
        while (i < n && !IsBlank(tag[i]) && tag[i] != '=')
            ++i;
        const QByteArrayView attribute = tag.sliced(nameFrom, i - nameFrom);
        qsizetype j = i;
        while (j < n && IsBlank(tag[j]))
            ++j;
        QByteArrayView value;
        // An attribute without '=' is found with an empty value, not nullopt, so a bare "HREF"
        // still counts as present.
        if (j < n && tag[j] == '=') {
            ++j;
            while (j < n && IsBlank(tag[j]))
                ++j;
            if (j < n && (tag[j] == '"' || tag[j] == '\'')) {
                const qsizetype close = tag.indexOf(tag[j], j + 1);
                const qsizetype end = close < 0 ? n : close;
                // A quoted value loses its quotes; without a closing quote it runs to the end of
                // the tag.
                value = tag.sliced(j + 1, end - j - 1);
                i = close < 0 ? n : close + 1;
            } else {
                const qsizetype from = j;
                while (j < n && !IsBlank(tag[j]))
                    ++j;
                value = tag.sliced(from, j - from);
                i = j;
            }
        }
        // The first attribute with the name wins, compared without regard to letter case.
        if (!attribute.isEmpty() && attribute.size() == name.size() &&
            qstrnicmp(attribute.data(), name.data(), name.size()) == 0)
            return value;
        // Makes sure a pass that took in nothing still moves on, so the loop always ends.
        if (attribute.isEmpty() && i == nameFrom)
            ++i;
    }
    return std::nullopt;
}

QByteArray Finished(QByteArrayView raw)
{
    return TrimImportedText(DecodeBookmarkEntities(raw.toByteArray()));
}

double DateAttribute(UnixDates &dates, QByteArrayView tag, QByteArrayView name)
{
    const std::optional<QByteArrayView> value = RawAttribute(name, tag);
    bool ok = false;
    // A missing or non-numeric value gives 0, e.g. ADD_DATE="abc"; a number is taken as seconds
    // and converted by SerialOf.
    const double seconds = value ? value->toByteArray().toDouble(&ok) : 0;
    return ok ? dates.SerialOf(seconds) : 0;
}

bool IsTrue(QByteArrayView tag, QByteArrayView name)
{
    const std::optional<QByteArrayView> value = RawAttribute(name, tag);
    // A bare attribute has an empty value and so is not true; "TRUE" is.
    return value && value->compare("true", Qt::CaseInsensitive) == 0;
}

bool Is(const Piece &piece, QByteArrayView name)
{
    return piece.Name.compare(name, Qt::CaseInsensitive) == 0;
}

// The folders and bookmarks of a file, each where its list put it.
struct ReadFolder
{
    QByteArray Name;
    qint64 Level = 0;
    BookmarkRoot Root = BookmarkRoot::None;
};

struct ReadBookmark
{
    // Otherwise an index into NetscapeReader::Folders.
    int Folder = -1; // -1: outside every folder
    ImportedBookmark Entry;
};

class NetscapeReader
{
public:
    void Read(QByteArrayView text)
    {
        PieceReader pieces(text);
        Piece p;
        while (pieces.Next(p)) {
            if (!p.IsTag) {
                // Text counts only while a heading, link or description is being read; text
                // between entries is dropped.
                if (m_capture != Capture::None)
                    m_text.append(p.Body);
                continue;
            }
            // A name ends at its closing tag, or at the next entry or list
            // when that is missing; a description at any tag.
            const bool structure = Is(p, "DT") || Is(p, "DL") || Is(p, "DD") || Is(p, "H3") ||
                                   Is(p, "A") || Is(p, "HR");
            // Other tags inside a name leave it open, so "<A HREF=x>foo <B>bar</B></A>" gives the
            // name "foo bar". The capture ends before a </DL> is popped, so an unclosed name still
            // lands in the list that held it.
            if (structure || m_capture == Capture::Description)
                EndCapture();
            if (p.Closing) {
                // A </DL> with no list open is ignored.
                if (Is(p, "DL") && !m_lists.isEmpty())
                    m_lists.removeLast();
                continue;
            }
            if (Is(p, "DL")) {
                // A list belongs to the folder named just before it. A <DL> without a heading
                // keeps its entries in the enclosing list's folder, and clearing m_named stops a
                // second <DL> from reopening the same folder.
                m_lists.append(m_named >= 0 ? m_named : Top());
                m_named = -1;
            } else if (Is(p, "H3")) {
                Begin(Capture::Folder, p.Body);
            } else if (Is(p, "A") && RawAttribute("HREF", p.Body)) {
                Begin(Capture::Bookmark, p.Body);
            } else if (Is(p, "DD") && m_lastBookmark >= 0) {
                Begin(Capture::Description, p.Body);
            }
        }
        EndCapture();
    }

    QList<ReadFolder> Folders;
    QList<ReadBookmark> Bookmarks;

private:
    enum class Capture
    {
        None,
        Folder,
        Bookmark,
        Description,
    };

    int Top() const { return m_lists.isEmpty() ? -1 : m_lists.last(); }

    void Begin(Capture capture, QByteArrayView tag)
    {
        m_capture = capture;
        m_tag = tag;
        m_text.clear();
    }

    void EndCapture()
    {
        const Capture capture = m_capture;
        m_capture = Capture::None;
        switch (capture) {
        case Capture::None:
            return;
        case Capture::Folder: {
            const int parent = Top();
            ReadFolder f;
            f.Name = Finished(m_text);
            // A top folder has level 0; each list deeper adds one.
            f.Level = parent < 0 ? 0 : Folders[parent].Level + 1;
            // Only the top folders of a browser's file are its own.
            if (parent < 0 && IsTrue(m_tag, "PERSONAL_TOOLBAR_FOLDER"))
                f.Root = BookmarkRoot::Toolbar;
            else if (parent < 0 && IsTrue(m_tag, "UNFILED_BOOKMARKS_FOLDER"))
                f.Root = BookmarkRoot::Other;
            // Marks the new folder as the one whose <DL> comes next.
            m_named = int(Folders.size());
            // A <DD> after a folder heading must not describe an earlier bookmark.
            m_lastBookmark = -1;
            Folders.append(f);
            return;
        }
        case Capture::Bookmark: {
            ReadBookmark b;
            // The folder is the list open when the link's text ends, not when its tag began.
            b.Folder = Top();
            b.Entry.Name = Finished(m_text);
            b.Entry.Url = Finished(RawAttribute("HREF", m_tag).value_or(QByteArrayView()));
            b.Entry.Created = DateAttribute(m_dates, m_tag, "ADD_DATE");
            b.Entry.LastVisited = DateAttribute(m_dates, m_tag, "LAST_VISIT");
            m_lastBookmark = int(Bookmarks.size());
            Bookmarks.append(b);
            return;
        }
        case Capture::Description:
            Bookmarks[m_lastBookmark].Entry.Description = Finished(m_text);
            m_lastBookmark = -1;
            return;
        }
    }

    QList<int> m_lists; // the folder of each open list, -1 outside every folder
    int m_named = -1;   // the folder named last, whose list comes next
    // The bookmark a following <DD> describes; -1 when none may be described.
    int m_lastBookmark = -1;
    Capture m_capture = Capture::None;
    // Attributes of the tag that began the capture, a view into the text given to Read.
    QByteArrayView m_tag;
    QByteArray m_text;
    UnixDates m_dates;
};

} // namespace

QByteArray DecodeBookmarkEntities(const QByteArray &text)
{
    // Text without '&' holds no reference and comes back as it is.
    qsizetype i = text.indexOf('&');
    if (i < 0)
        return text;
    QByteArray out;
    out.reserve(text.size());
    out.append(text.constData(), i);
    const char *end = text.constEnd();
    struct Named
    {
        QByteArrayView Reference;
        char Character;
    };
    static constexpr Named NamedReferences[] = {
        {"&nbsp;", ' '}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    // One pass, and decoded output is never scanned again: "AT&amp;T &#38; &copy;" gives "AT&T &
    // &copy;".
    for (const char *at = text.constData() + i; at < end;) {
        if (*at != '&') {
            out.append(*at++);
            continue;
        }
        const auto named =
            std::find_if(std::begin(NamedReferences), std::end(NamedReferences),
                         [at, end](const Named &n) { return MatchesNoCase(at, end, n.Reference); });
        if (named != std::end(NamedReferences)) {
            out.append(named->Character);
            at += named->Reference.size();
        } else if (const int n = NumericReference(at, end, out)) {
            at += n;
        } else {
            // A '&' that begins no known reference is copied and the scan moves on by one byte.
            out.append(*at++);
        }
    }
    return out;
}

QByteArray TextOutsideTags(const QByteArray &text)
{
    QByteArray out;
    PieceReader pieces(text);
    Piece p;
    while (pieces.Next(p)) {
        if (!p.IsTag)
            out.append(p.Body);
    }
    // Text pieces are joined first and decoded once; tags and comments add nothing.
    return DecodeBookmarkEntities(out);
}

QByteArray ExtractAttribute(const QByteArray &name, const QByteArray &tag)
{
    if (name.isEmpty())
        return {};
    return DecodeBookmarkEntities(RawAttribute(name, tag).value_or(QByteArrayView()).toByteArray());
}

HotWebImportResult ImportNetscapeFile(const QString &path, qint32 nextFolderId, double now)
{
    const qint64 size = QFileInfo(path).size();
    // The size is checked before reading to give a precise message. MB figures come from integer
    // division, e.g. a 300 MiB file reports 300 against 256.
    if (QFileInfo(path).isFile() && size > MaxBookmarkFileBytes)
        return ImportFailure(HotWebImport::TooLarge,
                             Translate("%1 is too large for a bookmark file (%2 MB; at most %3 MB "
                                       "are read). Nothing was imported.")
                                 .arg(QDir::toNativeSeparators(path),
                                      QString::number(size / (1024 * 1024)),
                                      QString::number(MaxBookmarkFileBytes / (1024 * 1024))));
    QByteArray content;
    if (auto failure = ReadImportFile(path, MaxBookmarkFileBytes, content))
        return std::move(*failure);
    qsizetype start = 0;
    // The first line must match the doctype byte for byte, letter case included, unlike the tags
    // read after it; `start` then points past it.
    if (content.isEmpty() || TakeLine(content, start) != "<!DOCTYPE NETSCAPE-Bookmark-file-1>")
        return ImportFailure(HotWebImport::Foreign,
                             Translate("This doesn't appear to be a valid Netscape bookmarks "
                                       "file."));
    NetscapeReader reader;
    reader.Read(QByteArrayView(content).sliced(start));

    ImportBuilder builder(now);
    // Folders are numbered from two past `nextFolderId`; one past it belongs
    // to no folder.
    qint64 c = qint64(nextFolderId) + 1;
    // Bookmarks outside every folder get this identifier unless a menu folder is added below.
    qint64 outside = c;
    QList<qint64> ids;
    ids.reserve(reader.Folders.size());
    bool browserRoots = false;
    for (const ReadFolder &f : std::as_const(reader.Folders)) {
        // ids[i] is the identifier of reader.Folders[i], the index ReadBookmark::Folder holds.
        ids.append(++c);
        builder.AddFolder(c, f.Name, f.Level, f.Root);
        browserRoots = browserRoots || f.Root != BookmarkRoot::None;
    }
    const bool loose = std::any_of(reader.Bookmarks.cbegin(), reader.Bookmarks.cend(),
                                   [](const ReadBookmark &b) { return b.Folder < 0; });
    // A browser writes its menu's bookmarks outside every folder.
    if (browserRoots && loose) {
        outside = ++c;
        // Added after all read folders: with nextFolderId 10 and two folders, those get 12 and 13
        // and the menu gets 14.
        builder.AddFolder(c, BrowserRootName(BookmarkRoot::Menu), 0, BookmarkRoot::Menu);
    }
    for (const ReadBookmark &b : std::as_const(reader.Bookmarks))
        builder.AddBookmark(b.Folder < 0 ? outside : ids[b.Folder], b.Entry);
    // `c` is the highest identifier used.
    return builder.Finish(c, path);
}
