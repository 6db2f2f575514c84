/*
 * The Ping window: the shared echo tool form set to ping runs.
 */
#include "gui/nettools/pingform.h"

TPingForm::TPingForm(EchoToolContext context, QWidget *parent)
    : EchoToolForm(EchoRunKind::Ping, std::move(context), parent)
{
    setObjectName(QStringLiteral("TPingForm"));
}
