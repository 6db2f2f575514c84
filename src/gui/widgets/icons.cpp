/*
 * Returns the bundled SVG icon, or the theme icon of that name when a theme name is given.
 */
#include "gui/widgets/icons.h"

QIcon TollbeamIcon(const QString &name, const QString &themeName)
{
    const QIcon own(QStringLiteral(":/icons/%1.svg").arg(name));
    if (themeName.isEmpty())
        return own;
    return QIcon::fromTheme(themeName, own);
}
