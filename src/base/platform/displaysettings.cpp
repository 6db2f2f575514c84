/*
 * Returns the first installed display-settings tool from a fixed list, with its name replaced by
 * the full path that findExecutable found and its arguments kept.
 */
#include "base/platform/displaysettings.h"

#include <QStandardPaths>

QStringList DisplaySettingsCommand()
{
    static const QList<QStringList> candidates = {
        {QStringLiteral("gnome-control-center"), QStringLiteral("display")},
        {QStringLiteral("systemsettings"), QStringLiteral("kcm_kscreen")},
        {QStringLiteral("kcmshell5"), QStringLiteral("kcm_kscreen")},
        {QStringLiteral("xfce4-display-settings")},
        {QStringLiteral("cinnamon-settings"), QStringLiteral("display")},
        {QStringLiteral("mate-display-properties")},
        {QStringLiteral("lxrandr")},
        {QStringLiteral("arandr")},
    };
    // Candidates are tried in list order, so a machine with several desktops' tools gets the
    // earliest one; an empty list means none is on the search path.
    for (const QStringList &c : candidates) {
        const QString program = QStandardPaths::findExecutable(c.first());
        if (!program.isEmpty()) {
            QStringList command = c;
            command.first() = program;
            return command;
        }
    }
    return {};
}
