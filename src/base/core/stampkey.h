#pragma once

#include "base/core/stamp.h"

#include <QString>

// The stamp as the text that keys stored rows (the usage database's
// segments): "YYYY-MM-DDTHH:MM:SS" for a real date, else "DD_MM_YY HH:MM:SS"
// from the bytes. Rows already stored are found by it, so it never changes;
// reports and exports choose their own texts.
QString StampKeyText(const CallStamp &stamp);

// The same key as one number, YYYYMMDDhhmmss, cheap to hash and compare:
// from the stamp, or from a key text as StampKeyText writes it. -1 for a
// stamp without a real date, or a text that is not such a key.
qint64 StampKeyNumber(const CallStamp &stamp);
qint64 StampKeyNumber(QStringView keyText);
