#pragma once

#include <QString>

// The start-at-login entry: an XDG autostart desktop file
// "<config home>/autostart/tollbeam.desktop" that starts the program when the
// user logs in.
class AutostartEntry
{
public:
    // `configHome` is the XDG config folder, normally
    // QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).
    explicit AutostartEntry(QString configHome);

    QString FilePath() const;

    // Writes the entry for `programPath` when `runAtStartup`, removes it
    // otherwise. False when the file could not be written or removed (or the
    // program path is empty); the entry is then left as it was.
    bool Apply(bool runAtStartup, const QString &programPath);
    bool Exists() const;

    // The desktop entry text that starts `programPath`.
    static QByteArray DesktopEntryText(const QString &programPath);
    // The program path as one argument of an Exec key, quoted and escaped.
    static QString QuoteExecArgument(const QString &argument);

private:
    QString m_configHome;
};
