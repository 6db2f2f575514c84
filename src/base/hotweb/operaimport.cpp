/*
 * Reads an Opera hotlist (version 2.0) into an import result. The file is read whole within a size
 * bound, checked by its first line, then parsed line by line. "#FOLDER" raises the depth and the
 * following NAME line adds a folder, while "-" lowers the depth. The last NAME and URL lines read
 * are added as a bookmark when a SHORT NAME line appears inside a "#URL" section.
 */
#include "base/hotweb/operaimport.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdlib>

namespace {

// A hotlist bigger than this is not one a browser wrote.
constexpr qint64 MaxOperaFileBytes = 64LL * 1024 * 1024;

QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

QByteArray WithoutFirst(const QByteArray &line, QByteArrayView key)
{
    // Removes the first occurrence of `key` wherever it is: "\tNAME=News" gives "News"; without
    // `key` the line is unchanged.
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return line;
    QByteArray out = line;
    out.remove(at, key.size());
    return out;
}

} // namespace

HotWebImportResult ImportOperaHotlist(const QString &path, qint32 nextFolderId, double now)
{
    // Read whole through the one bounded reader (a device or a pipe is
    // refused), then taken line by line.
    QByteArray content;
    if (auto failure = ReadImportFile(path, MaxOperaFileBytes, content))
        return std::move(*failure);
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly);
    // Drops a trailing "\n", then a "\r", so LF and CRLF files read alike.
    const auto readLine = [&file]() {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    // An empty file and any other first line are refused the same way.
    if (file.atEnd() || readLine() != "Opera Hotlist version 2.0")
        return ImportFailure(HotWebImport::Foreign,
                             Translate("This doesn't appear to be a valid Opera Hotlist file."));

    enum class Section
    {
        None,
        Folder,
        Url,
    };
    ImportBuilder builder(now);
    // `c` is the next folder identifier and `d` the folder depth.
    qint64 c = qint64(nextFolderId) + 1;
    qint64 d = 0;
    Section section = Section::None;
    bool folderPending = false;
    QByteArray name;
    QByteArray address;
    // Reading stops once the builder reports overflow.
    while (!file.atEnd() && !builder.Overflowed()) {
        const QByteArray line = readLine();
        if (line.contains("#FOLDER")) {
            folderPending = true;
            section = Section::Folder;
            ++d;
        } else if (line.contains("#URL")) {
            folderPending = false;
            section = Section::Url;
        } else if (line.contains("\tNAME=")) {
            // Clearing the address means an entry with no URL line gets an empty address rather
            // than the previous entry's.
            address.clear();
            name = WithoutFirst(line, "\tNAME=");
            if (folderPending) {
                // The folder's level is its depth less one, so a top folder has level 0.
                builder.AddFolder(c, TrimImportedText(name), d - 1);
                ++c;
            }
        } else if (line.contains("URL=")) {
            address = WithoutFirst(line, "\tURL=");
        } else if (line.contains("\tSHORT NAME=")) {
            // The bookmark is filed under c - 1, the identifier of the folder added last.
            if (section == Section::Url)
                builder.AddBookmark(std::llabs(c - 1), TrimImportedText(name),
                                    TrimImportedText(address));
        } else if (line == "-") {
            --d;
        }
    }
    // c - 1 is the highest identifier used.
    return builder.Finish(c - 1, path);
}
