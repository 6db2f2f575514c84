/*
 * Takes the data folder's lock before a command writes. It waits only for another tollbeam-cli,
 * goes on when no other program holds the lock, and otherwise gives up with one line naming the
 * holder.
 */
#include "cli/writelock.h"

#include "base/core/workspace.h"

#include <QTextStream>

bool HoldForWriting(DataFolderLock &lock, QTextStream &err)
{
    if (lock.TryTake())
        return true;
    if (!lock.HeldElsewhere())
        return true;
    constexpr int CliPatienceMs = 10000;
    if (lock.CurrentHolder().Program == u"tollbeam-cli" && lock.TryTake(CliPatienceMs))
        return true;
    if (!lock.HeldElsewhere())
        return true;
    const DataFolderLock::Holder holder = lock.CurrentHolder();
    // A holder that gives no program name, or gives "tollbeam", is shown under the desktop
    // program's name.
    const QString program = holder.Program == u"tollbeam" || holder.Program.isEmpty()
                                ? QStringLiteral("Tollbeam")
                                : holder.Program;
    err << "tollbeam-cli: the data folder is in use by " << program << " (pid " << holder.Pid
        << ")\n";
    return false;
}
