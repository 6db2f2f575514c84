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

class TMainForm;
// Makes Ping a tool of the main window (menu, F9, the tool column's button).
void RegisterPing(TMainForm &window);
// Ping and Trace route both.
void RegisterNetTools(TMainForm &window);
