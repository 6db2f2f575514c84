#pragma once

#include "gui/nettools/echotoolform.h"

// The Ping tool window: echo requests with growing time-to-live, up to the
// number of pings typed.
class TPingForm final : public EchoToolForm
{
    Q_OBJECT

public:
    explicit TPingForm(EchoToolContext context, QWidget *parent = nullptr);
};
