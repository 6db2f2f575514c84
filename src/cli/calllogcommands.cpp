#include "cli/commands.h"

// Commands: report, log.
int RunCallLogCommand(const QString &command, const QStringList &args, const CliOptions &options,
                      QTextStream &out, QTextStream &err)
{
    Q_UNUSED(command);
    Q_UNUSED(args);
    Q_UNUSED(options);
    Q_UNUSED(out);
    Q_UNUSED(err);
    return NotMine;
}
