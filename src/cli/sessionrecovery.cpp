/*
 * Runs the journal recovery before a writing command and prints its message, if there is one, as
 * one stderr line.
 */
#include "cli/sessionrecovery.h"

#include "base/timing/sessionjournal.h"

#include <QTextStream>

void RecoverLeftSessionForCommand(Workspace &work, QTextStream &err)
{
    const JournalRecovery left = RecoverLeftSession(work);
    if (!left.Message.isEmpty())
        err << "tollbeam-cli: " << left.Message << "\n";
}
