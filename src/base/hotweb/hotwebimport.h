#pragma once

#include "base/hotweb/hotwebcollection.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>
#include <utility>

// How reading a bookmark source into a new collection ended. Only an
// imported collection replaces the open one.
enum class HotWebImport
{
    Imported,
    Missing,    // the source does not exist: nothing happens, no message
    Foreign,    // not a source of the expected kind: message, nothing changes
    Unreadable, // it could not be read: message, nothing changes
    TooLarge,   // more than the tables hold: message, nothing changes
};

// What an import left out or cut. An address longer than its field would
// be another address: such a bookmark is left out. A name cut to its field
// still names the same thing: it is kept, cut, and counted.
struct ImportCuts
{
    int LongAddresses = 0;          // bookmarks left out
    QList<QByteArray> FirstLeftOut; // the names (else addresses) of the first few
    int NamesCut = 0;               // bookmark and folder names cut to their field
    bool IsEmpty() const { return LongAddresses == 0 && NamesCut == 0; }
};

struct HotWebImportResult
{
    HotWebImport Status = HotWebImport::Missing;
    QString Message;             // for the user; empty when imported or missing
    HotWebCollection Collection; // the new collection, when imported
    ImportCuts Cuts;             // when imported
    // For the user after an import that left out or cut something; else empty.
    QString Notice;
};

// How many bookmarks left out are named in the notice.
inline constexpr int NamedLeftOut = 5;
// The notice of an import's cuts, naming `source`; empty when nothing was cut.
QString ImportCutsNotice(const ImportCuts &cuts, const QString &source);
// The name of a browser's own top folder as an import makes it.
QByteArray BrowserRootName(BookmarkRoot root);

HotWebImportResult ImportFailure(HotWebImport status, const QString &message = {});
// The message of an unreadable file.
QString ImportReadError(const QString &path, const QString &reason);
// Opens an import source file for reading; the failure to report when it is
// missing, a folder or cannot be opened.
std::optional<HotWebImportResult> OpenImportFile(QFile &file);
// Reads a whole import source file of at most `cap` bytes into `content`;
// the failure to report when it is missing, not a regular file (a folder, a
// device, a pipe), too large or unreadable.
std::optional<HotWebImportResult> ReadImportFile(const QString &path, qint64 cap,
                                                 QByteArray &content);

// One bookmark as a source gives it. A date of 0 is unknown.
struct ImportedBookmark
{
    ImportedBookmark() = default;
    ImportedBookmark(QByteArray name, QByteArray url, double created = 0)
        : Name(std::move(name)), Url(std::move(url)), Created(created)
    {
    }

    QByteArray Name;
    QByteArray Url;
    double Created = 0; // unknown: the moment of the import
    double LastVisited = 0;
    QByteArray Description;
};

// Gathers what an importer reads: folders with the level they were found
// at, bookmarks with the identifier of their folder, every name cut to its
// capacity (and counted), every bookmark whose address does not fit left out
// (and counted), and every bookmark created when the source says, else at the
// moment of the import.
class ImportBuilder
{
public:
    explicit ImportBuilder(double now) : m_now(now) {}

    void AddFolder(qint64 id, const QByteArray &name, qint64 level,
                   BookmarkRoot root = BookmarkRoot::None);
    void AddBookmark(qint64 folderId, const QByteArray &name, const QByteArray &url)
    {
        AddBookmark(folderId, ImportedBookmark{name, url});
    }
    void AddBookmark(qint64 folderId, const ImportedBookmark &bookmark);
    // True once the source holds more than the tables do: reading can stop.
    bool Overflowed() const { return m_folderOverflow || m_bookmarkOverflow; }
    // The new collection with its tree built. Bookmarks whose folder
    // identifier belongs to no folder are gathered in one top-level folder
    // "Unfiled" rather than lost at the next save. `nextFolderId` is the
    // last identifier the importer counted; the collection's NextFolderId is
    // not below any identifier it holds.
    HotWebImportResult Finish(qint64 nextFolderId, const QString &source);

private:
    HotWebCollection m_c;
    ImportCuts m_cuts;
    double m_now = 0;
    bool m_folderOverflow = false;
    bool m_bookmarkOverflow = false;
    bool m_badId = false;
};

// Leading and trailing blanks and control characters removed.
QByteArray TrimImportedText(const QByteArray &text);

// Swaps an imported collection into the open one, which keeps its file name
// (a later "Save" writes over the file open before) and becomes modified.
// Anything but an imported result leaves `open` untouched; returns whether
// the swap happened.
bool AdoptImport(HotWebCollection &open, HotWebImportResult &&result);

// The kinds of source an import reads.
enum class HotWebSource
{
    Netscape,  // an HTML bookmark file
    Opera,     // an Opera hotlist
    Favorites, // a folder of shortcut files
    Firefox,   // a Firefox profile or its places.sqlite
    Chromium,  // a Chromium or Chrome profile or its Bookmarks file
};

// Reads `source` of that kind; folders are numbered after `nextFolderId`
// (a folder of shortcuts numbers its folders from 1).
HotWebImportResult ImportHotWebSource(HotWebSource kind, const QString &source, qint32 nextFolderId,
                                      double now);
// Where the user's own source of that kind usually is, below `home`: the
// default browser profile's file or the Favorites folder; nullopt when there
// is none (a bookmark file or hotlist has no usual place).
std::optional<QString> UsualImportSource(HotWebSource kind, const QString &home);
// Where the file dialog for a source of that kind opens: the usual source,
// else `home`. Only a place to start choosing, never a source by itself.
QString ImportDialogStart(HotWebSource kind, const QString &home);
