#include "cli/commands.h"

// Commands: tariff-at, simulate.
int RunTimingCommand(const QString &command, const QStringList &args, const CliOptions &options,
                     QTextStream &out, QTextStream &err)
{
    Q_UNUSED(command);
    Q_UNUSED(args);
    Q_UNUSED(options);
    Q_UNUSED(out);
    Q_UNUSED(err);
    return NotMine;
}
