#pragma once

#include <QIcon>

// The bookmark manager's pictures, painted at run time: 11 folder colours,
// each closed and open, the 132 marker icons (12 shapes in 11 colours) and
// the "Go" button face.
QIcon FolderImage(int icon, bool open);
QIcon MarkerImage(int marker);
QIcon GoImage(bool pressed);
