/*
 * Turns event numbers into sound file paths inside the sounds folder and plays them through the
 * sound player, and passes web, mail, document and command targets to the shell. Empty web and
 * mail targets are filled from the settings callbacks, which are read at each call, and a callback
 * left unset counts as off or empty.
 */
#include "base/core/desktophelpers.h"

#include "base/platform/shell.h"
#include "base/platform/soundplayer.h"

#include <QDir>

#include <utility>

QString HostOfUrl(const QString &address)
{
    static const QString httpScheme = QStringLiteral("HTTP://");
    static const QString httpsScheme = QStringLiteral("https://");

    QString rest = address;
    // The plain scheme is looked for anywhere in the address but always cut
    // from the front, as the program has always done; a secure scheme is only
    // cut when the address starts with it.
    if (rest.startsWith(httpsScheme, Qt::CaseInsensitive))
        rest.remove(0, httpsScheme.size());
    else if (rest.toUpper().contains(httpScheme))
        rest.remove(0, httpScheme.size());

    const qsizetype slash = rest.indexOf(u'/');
    return slash >= 0 ? rest.left(slash) : rest;
}

QString EventSoundFile(int event)
{
    // Only 1 to 5 have files; any other number gives an empty name, which EventSoundPath and
    // PlayEventSound treat as nothing to play.
    switch (event) {
    case SoundConnected:
        return QStringLiteral("connected.wav");
    case SoundProblem:
        return QStringLiteral("problem.wav");
    case SoundWelcome:
        return QStringLiteral("welcome.wav");
    case SoundConnecting:
        return QStringLiteral("connecting.wav");
    case SoundDisconnected:
        return QStringLiteral("Disconnected.wav");
    default:
        return {};
    }
}

DesktopHelpers::DesktopHelpers(SoundPlayer &player, Shell &shell, QString soundsFolder,
                               DesktopSettings settings)
    : m_player(player), m_shell(shell), m_soundsFolder(std::move(soundsFolder)),
      m_settings(std::move(settings))
{
}

QString DesktopHelpers::EventSoundPath(int event) const
{
    const QString file = EventSoundFile(event);
    if (file.isEmpty())
        return {};
    return QDir(m_soundsFolder).filePath(file);
}

void DesktopHelpers::PlayEventSound(int event)
{
    // An unset callback counts as sounds off, so nothing plays without it.
    if (!m_settings.PlayApplicationSounds || !m_settings.PlayApplicationSounds())
        return;
    const QString path = EventSoundPath(event);
    if (!path.isEmpty())
        m_player.Play(path);
}

void DesktopHelpers::PlaySoundFile(const QString &path)
{
    if (!path.isEmpty())
        m_player.Play(path);
}

bool DesktopHelpers::OpenWebSite(const QString &address)
{
    QString target = address;
    // With an empty address and no callback, or a callback that returns empty, the shell is never
    // called and the result is false.
    if (target.isEmpty() && m_settings.WebSiteAddress)
        target = m_settings.WebSiteAddress();
    if (target.isEmpty())
        return false;
    return m_shell.OpenUrl(target);
}

bool DesktopHelpers::OpenSupportMail(const QString &address)
{
    static const QString scheme = QStringLiteral("mailto:");
    QString target = address;
    if (target.isEmpty() && m_settings.SupportMailAddress)
        target = m_settings.SupportMailAddress();
    if (target.isEmpty())
        return false;
    // The check ignores case, so an address already starting with "MAILTO:" is not given a second
    // scheme.
    if (!target.startsWith(scheme, Qt::CaseInsensitive))
        target.prepend(scheme);
    return m_shell.OpenUrl(target);
}

bool DesktopHelpers::OpenDocument(const QString &text)
{
    if (text.isEmpty())
        return false;
    return m_shell.OpenUrl(text);
}

bool DesktopHelpers::RunCommandLine(const QString &commandLine)
{
    // Unlike the openers above, an empty command line is not refused here; it goes to the shell as
    // it is.
    return m_shell.RunCommandLine(commandLine);
}
