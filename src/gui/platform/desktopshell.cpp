#include "gui/platform/desktopshell.h"

#include "base/platform/processshell.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

bool DesktopShell::OpenUrl(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return false;
    // A bare host becomes an http address, an existing path a local file.
    const QUrl url = QUrl::fromUserInput(trimmed, QDir::currentPath());
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopShell::RunCommandLine(const QString &commandLine)
{
    return ProcessShell::RunCommandLine(commandLine);
}
