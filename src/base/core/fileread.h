#pragma once

#include <QByteArray>
#include <QString>

// What ReadRegularFile found.
struct FileRead
{
    enum class Outcome
    {
        Read,
        Missing,
        NotAFile, // a folder, a device, a pipe or a socket (also through a link)
        TooLarge, // more than the cap was there to read
        Failed,   // could not be opened or read
    };
    Outcome Result = Outcome::Failed;
    QByteArray Bytes;
    QString Error; // for the user: why it was not read

    bool Ok() const { return Result == Outcome::Read; }
};

// Reads a whole regular file of at most `cap` bytes. The file is opened
// without blocking and checked before a byte is read, so a device (/dev/zero),
// a pipe that nobody writes or a link to either is refused at once, never
// read forever; the cap counts the bytes read, not the size the file claims.
FileRead ReadRegularFile(const QString &path, qint64 cap);
