/*
 * The Trace window: the shared echo tool form set to trace runs.
 */
#include "gui/nettools/traceform.h"

TfrmTrace::TfrmTrace(EchoToolContext context, QWidget *parent)
    : EchoToolForm(EchoRunKind::Trace, std::move(context), parent)
{
    setObjectName(QStringLiteral("TfrmTrace"));
}
