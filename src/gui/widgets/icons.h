#pragma once

#include <QIcon>
#include <QString>

// One of the program's own icons, ":/icons/<name>.svg". When themeName is
// given and the desktop's icon theme has that freedesktop icon, the theme's
// icon is used instead, with ours as the fallback.
QIcon TollbeamIcon(const QString &name, const QString &themeName = {});
