/*
 * Builds workspace environments rooted in a test's folder, with a fixed program path.
 */
#include "support/testworkspace.h"

#include <QLocale>

Workspace::Environment TestEnvironment(const QString &root, const SystemFormats &formats)
{
    return Workspace::Environment{
        AppPaths{root + QStringLiteral("/data"), root + QStringLiteral("/t.conf")}, formats,
        root + QStringLiteral("/config"), QStringLiteral("/usr/bin/tollbeam")};
}

Workspace::Environment TestEnvironment(const QString &root)
{
    // British English formats, so dates and numbers come out the same on any machine.
    return TestEnvironment(
        root, SystemFormats::FromLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)));
}
