#pragma once

#include "gui/nettools/echotoolform.h"

// The Trace route tool window: the routers between here and a target, at
// most 64 hops, with the packet size typed.
class TfrmTrace final : public EchoToolForm
{
    Q_OBJECT

public:
    explicit TfrmTrace(EchoToolContext context, QWidget *parent = nullptr);
};
