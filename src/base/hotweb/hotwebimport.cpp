#include "base/hotweb/hotwebimport.h"

#include "base/hotweb/chromiumimport.h"
#include "base/hotweb/favoritesimport.h"
#include "base/hotweb/firefoximport.h"
#include "base/hotweb/netscapeimport.h"
#include "base/hotweb/operaimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

bool FitsId(qint64 id)
{
    return id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max();
}

bool IsBlankOrControl(char c)
{
    return quint8(c) <= 0x20 || c == 0x7f;
}

} // namespace

HotWebImportResult ImportFailure(HotWebImport status, const QString &message)
{
    HotWebImportResult r;
    r.Status = status;
    r.Message = message;
    return r;
}

QString ImportReadError(const QString &path, const QString &reason)
{
    return Translate("Could not read %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

std::optional<HotWebImportResult> OpenImportFile(QFile &file)
{
    const QString path = file.fileName();
    if (!file.exists())
        return ImportFailure(HotWebImport::Missing);
    if (QFileInfo(path).isDir())
        return ImportFailure(HotWebImport::Unreadable,
                             ImportReadError(path, Translate("it is a folder")));
    if (!file.open(QIODevice::ReadOnly))
        return ImportFailure(HotWebImport::Unreadable, ImportReadError(path, file.errorString()));
    return std::nullopt;
}

QByteArray TrimImportedText(const QByteArray &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && IsBlankOrControl(text[from]))
        ++from;
    while (to > from && IsBlankOrControl(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

void ImportBuilder::AddFolder(qint64 id, const QByteArray &name, qint64 level)
{
    if (m_c.Folders.size() >= MaxHotWebFolders) {
        m_folderOverflow = true;
        return;
    }
    if (!FitsId(id) || !FitsId(level)) {
        m_badId = true;
        return;
    }
    rhotwebfolder f;
    f.FolderId = qint32(id);
    f.Name = CutHotWebBytes(name, FolderNameCapacity);
    f.Level = qint32(level);
    m_c.Folders.append(f);
}

void ImportBuilder::AddBookmark(qint64 folderId, const QByteArray &name, const QByteArray &url)
{
    if (m_c.Bookmarks.size() >= MaxHotWebBookmarks) {
        m_bookmarkOverflow = true;
        return;
    }
    rhotweb b;
    // An identifier outside 32 bits belongs to no folder: such a bookmark
    // goes to "Unfiled" like one found before any folder.
    b.FolderId = FitsId(folderId) ? qint32(folderId) : DeletedBookmarkFolder;
    b.Name = CutHotWebBytes(name, BookmarkTextCapacity);
    b.Url = CutHotWebBytes(url, BookmarkTextCapacity);
    b.Created = m_now;
    m_c.Bookmarks.append(b);
}

HotWebImportResult ImportBuilder::Finish(qint64 nextFolderId, const QString &source)
{
    const QString shown = QDir::toNativeSeparators(source);
    const auto tooLarge = [](const QString &what) {
        return ImportFailure(HotWebImport::TooLarge,
                             what + u' ' + Translate("Nothing was imported."));
    };
    if (m_badId || !FitsId(nextFolderId))
        return tooLarge(Translate("%1 has more folders than HotWeb can number.").arg(shown));
    if (m_folderOverflow)
        return tooLarge(Translate("%1 holds more than %2 folders, more than HotWeb keeps.")
                            .arg(shown, QString::number(MaxHotWebFolders)));
    if (m_bookmarkOverflow)
        return tooLarge(Translate("%1 holds more than %2 bookmarks, more than HotWeb keeps.")
                            .arg(shown, QString::number(MaxHotWebBookmarks)));

    QSet<qint32> ids;
    qint64 largest = nextFolderId;
    for (const rhotwebfolder &f : std::as_const(m_c.Folders)) {
        ids.insert(f.FolderId);
        largest = std::max<qint64>(largest, f.FolderId);
    }
    bool unfiled = false;
    for (const rhotweb &b : std::as_const(m_c.Bookmarks))
        unfiled = unfiled || !ids.contains(b.FolderId);
    if (unfiled) {
        if (m_c.Folders.size() >= MaxHotWebFolders)
            return tooLarge(Translate("%1 holds more than %2 folders, more than HotWeb keeps.")
                                .arg(shown, QString::number(MaxHotWebFolders)));
        if (!FitsId(largest + 1))
            return tooLarge(Translate("%1 has more folders than HotWeb can number.").arg(shown));
        rhotwebfolder f;
        f.FolderId = qint32(++largest);
        f.Name = Translate("Unfiled").toUtf8();
        m_c.Folders.append(f);
        for (rhotweb &b : m_c.Bookmarks) {
            if (!ids.contains(b.FolderId))
                b.FolderId = f.FolderId;
        }
    }
    QHash<qint32, int> listed;
    for (const rhotweb &b : std::as_const(m_c.Bookmarks)) {
        if (++listed[b.FolderId] > MaxListedBookmarks)
            return tooLarge(Translate("%1 has a folder with more than %2 bookmarks, more than "
                                      "a HotWeb folder lists.")
                                .arg(shown, QString::number(MaxListedBookmarks)));
    }
    m_c.NextFolderId = qint32(largest);
    m_c.CurrentFolderId = m_c.Folders.isEmpty() ? 0 : m_c.Folders.first().FolderId;
    m_c.BuildFolderTree();
    m_c.HotWebModified = true;
    HotWebImportResult r;
    r.Status = HotWebImport::Imported;
    r.Collection = std::move(m_c);
    return r;
}

bool AdoptImport(HotWebCollection &open, HotWebImportResult &&result)
{
    if (result.Status != HotWebImport::Imported)
        return false;
    open.ReplaceTables(std::move(result.Collection), true);
    open.HotWebModified = true;
    return true;
}

HotWebImportResult ImportHotWebSource(HotWebSource kind, const QString &source, qint32 nextFolderId,
                                      double now)
{
    switch (kind) {
    case HotWebSource::Netscape:
        return ImportNetscapeFile(source, nextFolderId, now);
    case HotWebSource::Opera:
        return ImportOperaHotlist(source, nextFolderId, now);
    case HotWebSource::Favorites:
        return ImportFavoritesFolder(source, now);
    case HotWebSource::Firefox:
        return ImportFirefoxPlaces(source, nextFolderId, now);
    case HotWebSource::Chromium:
        return ImportChromiumBookmarks(source, nextFolderId, now);
    }
    return ImportFailure(HotWebImport::Missing);
}

std::optional<QString> UsualImportSource(HotWebSource kind, const QString &home)
{
    QString found;
    switch (kind) {
    case HotWebSource::Favorites:
        found = DefaultFavoritesFolder(home);
        break;
    case HotWebSource::Firefox:
        if (const QString profile = DefaultFirefoxProfile(home); !profile.isEmpty())
            found = QDir(profile).filePath(QStringLiteral("places.sqlite"));
        break;
    case HotWebSource::Chromium:
        if (const QString profile = DefaultChromiumProfile(home); !profile.isEmpty())
            found = QDir(profile).filePath(QStringLiteral("Bookmarks"));
        break;
    case HotWebSource::Netscape:
    case HotWebSource::Opera:
        break;
    }
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

QString ImportDialogStart(HotWebSource kind, const QString &home)
{
    return UsualImportSource(kind, home).value_or(home);
}
