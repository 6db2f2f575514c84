#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs of the test's own, mounted on a temporary folder and filled
// to the last byte on request, so that a write there fails as on a full
// disk. Mounting needs root: Mount() then says why not, for a QSKIP.
class FullFileSystem
{
public:
    FullFileSystem() = default;
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    // Mounts it (`kilobytes` in size); an empty text, or why it could not.
    QString Mount(int kilobytes = 64);
    QString Path() const { return m_point.path(); }
    QString FilePath(const QString &name) const { return m_point.filePath(name); }
    // Fills what is left with a file of its own ("filler").
    void Fill();

private:
    QTemporaryDir m_point;
    bool m_mounted = false;
};
