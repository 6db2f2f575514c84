#pragma once

#include <QByteArray>
#include <QString>

// Small file helpers for tests that work on a temporary data folder.
QByteArray ReadWholeFile(const QString &path);
bool WriteWholeFile(const QString &path, const QByteArray &bytes);
