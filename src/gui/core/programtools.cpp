#include "gui/core/programtools.h"

#include "gui/calllog/nettimertool.h"
#include "gui/dnc/dnctool.h"
#include "gui/hotweb/hotwebtool.h"
#include "gui/nettools/nettools.h"
#include "gui/usage/usagetool.h"

std::vector<ToolMaker> ProgramTools()
{
    // One line per tool; its descriptor lives in its own folder.
    return {
        InternetTimerTool, // gui/calllog
        HotWebTool,        // gui/hotweb
        DomainCheckerTool, // gui/dnc
        TraceRouteTool,    // gui/nettools
        PingTool,          // gui/nettools
        DateTimeTool,      // gui/nettools
        NSLookupTool,      // gui/nettools
        UsageTool,         // gui/usage
    };
}
