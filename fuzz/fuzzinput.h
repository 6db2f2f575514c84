#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as a file, for readers that take a path.
class FuzzFile
{
public:
    FuzzFile(const uint8_t *data, size_t size)
    {
        if (m_file.open()) {
            m_file.write(reinterpret_cast<const char *>(data), qint64(size));
            m_file.flush();
        }
    }
    QString Path() const { return m_file.fileName(); }

private:
    QTemporaryFile m_file;
};

inline QByteArray FuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Writes the bytes as the file `path` (in a folder of the target's own);
// false when the file cannot be made.
inline bool WriteFuzzFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
