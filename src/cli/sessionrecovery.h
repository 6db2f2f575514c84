#pragma once

class QTextStream;
class Workspace;

// What a writing command does first, as the desktop program's start does: a
// session that a killed run left in the data folder's journal goes into the
// call log (one line on stderr says so). The workspace's tables are loaded.
void RecoverLeftSessionForCommand(Workspace &work, QTextStream &err);
