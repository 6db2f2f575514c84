#pragma once

#include <QStringList>

// The desktop's display settings tool as program and arguments, the first one
// installed of the known desktops' tools; empty when none is.
QStringList DisplaySettingsCommand();
