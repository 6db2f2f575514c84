#pragma once

#include "base/core/filewrite.h"
#include "base/hotweb/hotwebcollection.h"

class Prompter;

// Unsaved bookmarks kept when the program ends without asking (a termination
// signal, the end of the desktop session): the collection goes to a file of
// its own beside its bookmark file, never over it, and the manager offers it
// back at its next start.

// The file a collection's unsaved changes are kept in: its bookmark file's
// name followed by ".recovery".
QString HotWebRecoveryPath(const HotWebCollection &c);
// Writes the collection there (readable by its owner alone) when it holds
// unsaved changes; otherwise writes nothing and succeeds.
SaveResult KeepUnsavedHotWeb(const HotWebCollection &c);

enum class HotWebRecovery
{
    None,      // nothing was kept
    Restored,  // the kept collection is the open one now, modified
    Discarded, // the user let it go: the kept file is removed
    Kept,      // asked again next time
    Failed,    // the kept file could not be read: it stays, the user was told
};

// When unsaved changes of the collection's file were kept, asks whether to
// take them back: Yes makes them the open collection (under its own file
// name, modified, so a save asks nothing new), No removes them, Cancel keeps
// them for the next start.
HotWebRecovery OfferHotWebRecovery(HotWebCollection &c, Prompter &prompts);
