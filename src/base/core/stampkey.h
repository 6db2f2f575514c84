#pragma once

#include "base/core/stamp.h"

#include <QString>

// The stamp as the text that keys stored rows (the usage database's
// segments): "YYYY-MM-DDTHH:MM:SS" for a real date, else "DD_MM_YY HH:MM:SS"
// from the bytes. Rows already stored are found by it, so it never changes;
// reports and exports choose their own texts.
QString StampKeyText(const CallStamp &stamp);
