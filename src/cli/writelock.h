#pragma once

class DataFolderLock;
class QTextStream;

// Commands that write in the data folder hold its lock as the desktop program
// does. While another program holds it they stop: one line on stderr ("the
// data folder is in use by Tollbeam (pid N)") and exit status 2. Another
// tollbeam-cli command is waited for a few seconds first, since it ends soon.
// A folder whose lock cannot be made at all (missing, read-only) is not
// guarded: the command goes on and its own checks report the folder.
inline constexpr int FolderInUseStatus = 2;
bool HoldForWriting(DataFolderLock &lock, QTextStream &err);
