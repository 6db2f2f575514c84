#pragma once

#include "base/core/workspace.h"

#include <QString>

// The folders of a workspace below a test's temporary folder: the data files
// in root/data, the settings in root/t.conf, the autostart entry below
// root/config. The system formats are the test's choice (British by default).
Workspace::Environment TestEnvironment(const QString &root, const SystemFormats &formats);
Workspace::Environment TestEnvironment(const QString &root);
