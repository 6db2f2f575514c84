#include "base/platform/autostart.h"

#include "base/core/filewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

AutostartEntry::AutostartEntry(QString configHome) : m_configHome(std::move(configHome)) {}

QString AutostartEntry::FilePath() const
{
    return QDir(m_configHome).filePath(QStringLiteral("autostart/tollbeam.desktop"));
}

QString AutostartEntry::QuoteExecArgument(const QString &argument)
{
    // Inside a double-quoted Exec argument '"', '`', '$' and '\' take a
    // backslash; a literal '%' is written "%%" so it is no field code.
    QString quoted;
    quoted.reserve(argument.size() + 8);
    quoted += u'"';
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted += u'"';

    // The key's value is itself a string value, whose escapes are undone
    // before the quoting above is read: backslashes double and control
    // characters take their escape.
    QString value;
    value.reserve(quoted.size() + 8);
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

QByteArray AutostartEntry::DesktopEntryText(const QString &programPath)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Tollbeam\n");
    text += QStringLiteral("Comment=Internet connection timer\n");
    // Exec wants an absolute path (or a bare name looked up in PATH).
    const QString program =
        programPath.contains(u'/') ? QFileInfo(programPath).absoluteFilePath() : programPath;
    text += QStringLiteral("Exec=") + QuoteExecArgument(program) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool AutostartEntry::Apply(bool runAtStartup, const QString &programPath)
{
    const QString path = FilePath();
    if (!runAtStartup) {
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return true;
        return QFile::remove(path);
    }
    if (programPath.isEmpty())
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return WriteFileWhole(path, DesktopEntryText(programPath), false).Ok;
}

bool AutostartEntry::Exists() const
{
    return QFileInfo::exists(FilePath());
}
