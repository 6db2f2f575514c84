#pragma once

#include <QString>

#include <functional>

class Shell;
class SoundPlayer;

// The host part of a web address: a scheme "http://" (any case) or a leading
// "https://" is dropped, then everything from the first "/" on.
// "http://www.example.com/a/b.html" gives "www.example.com".
QString HostOfUrl(const QString &address);

// The event sounds and their files in the sounds folder.
enum EventSound
{
    SoundConnected = 1,
    SoundProblem = 2,
    SoundWelcome = 3,
    SoundConnecting = 4,
    SoundDisconnected = 5,
};

// The file name of an event's sound, empty for an unknown event.
QString EventSoundFile(int event);

// The settings the desktop helpers read each time they act, so a changed
// setting takes effect at once.
struct DesktopSettings
{
    std::function<bool()> PlayApplicationSounds;
    std::function<QString()> WebSiteAddress;
    std::function<QString()> SupportMailAddress;
};

// Event sounds, opening addresses and documents, and starting programs, on
// top of the sound and shell services.
class DesktopHelpers
{
public:
    // soundsFolder holds the five event sound files (for the installed program
    // SharedDataDir(exeDir) + "/sounds/default").
    DesktopHelpers(SoundPlayer &player, Shell &shell, QString soundsFolder,
                   DesktopSettings settings);

    const QString &SoundsFolder() const { return m_soundsFolder; }
    // Full path of an event's sound file, empty for an unknown event.
    QString EventSoundPath(int event) const;

    // Plays the event's sound (1..5) when PlayApplicationSounds is on;
    // otherwise, or for an unknown event, nothing.
    void PlayEventSound(int event);
    // Plays a .wav file whatever the sounds setting says (alarm sounds).
    void PlaySoundFile(const QString &path);

    // Opens a web address; an empty one means the maker's web site.
    bool OpenWebSite(const QString &address = {});
    // Opens a mail address with the mail program; an empty one means the
    // support address. "mailto:" is put in front when missing.
    bool OpenSupportMail(const QString &address = {});
    // Opens a document or address with its default handler.
    bool OpenDocument(const QString &text);
    // Starts a command line without waiting and without a shell.
    bool RunCommandLine(const QString &commandLine);

private:
    SoundPlayer &m_player;
    Shell &m_shell;
    QString m_soundsFolder;
    DesktopSettings m_settings;
};
