/*
 * Maps each of the twelve readout slots to a table row holding its list caption, the prefix shown
 * on choosing it, the prefix the one-second refresh writes, and the DisplayTexts member it shows.
 * Each public function clamps the slot first, so any int picks a row. The readout functions then
 * translate the prefix under the SmallReadouts context and append the member's current text.
 */
#include "base/timing/smallreadouts.h"

#include <QCoreApplication>

#include <array>

namespace {

// One row: the three strings are untranslated source texts, translated only when read, and Text is
// a pointer to member, so one row serves any DisplayTexts.
struct ReadoutSlot
{
    const char *Caption;
    const char *OnChoice;
    const char *EachSecond;
    QString DisplayTexts::*Text;
};

const std::array<ReadoutSlot, SmallReadoutCount> &Slots()
{
    // Built once on first use, and the row order is the slot numbering: slot 0 is the clock, slot
    // 11 the status. QT_TRANSLATE_NOOP only marks the strings for extraction and leaves them as
    // plain char pointers. The clock's prefixes are a single space.
    static const std::array<ReadoutSlot, SmallReadoutCount> table{{
        {QT_TRANSLATE_NOOP("SmallReadouts", "Time and Date Now"), " ", " ",
         &DisplayTexts::ClockText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Current session duration"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Current duration: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Current duration: "), &DisplayTexts::DurationText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Current session cost"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Current cost: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Current cost: "), &DisplayTexts::CostText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Total Time Today"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Time Today: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Time Today: "), &DisplayTexts::TimeTodayText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Total Cost Today"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Cost Today: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Cost Today: "), &DisplayTexts::CostTodayText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Total Time this month"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Total Time this month: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Time this month: "), &DisplayTexts::TimeMonthText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Total Cost this month"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Total Cost this month: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Cost this month: "), &DisplayTexts::CostMonthText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Total Time Todate"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Total Time Todate: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Time Todate: "), &DisplayTexts::TimeTodateText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Total Cost Todate"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Total Cost Todate: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Cost Todate: "), &DisplayTexts::CostTodateText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Total Calls Todate"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Total Number Of Calls: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Total number of calls: "),
         &DisplayTexts::CallCountText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Current Tariff"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Current Tariff: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Current Tariff: "), &DisplayTexts::TariffText},
        {QT_TRANSLATE_NOOP("SmallReadouts", "Session Status"),
         QT_TRANSLATE_NOOP("SmallReadouts", " Status: "),
         QT_TRANSLATE_NOOP("SmallReadouts", " Status: "), &DisplayTexts::StatusText},
    }};
    return table;
}

// Uses the same context as the markers in the table, which the translation lookup needs in order
// to find their entries.
QString Translate(const char *text)
{
    return QCoreApplication::translate("SmallReadouts", text);
}

} // namespace

int ClampSmallReadout(int slot)
{
    return qBound(0, slot, SmallReadoutCount - 1);
}

QString SmallReadoutCaption(int slot)
{
    return Translate(Slots().at(ClampSmallReadout(slot)).Caption);
}

QString SmallReadoutOnChoice(int slot, const DisplayTexts &texts)
{
    const ReadoutSlot &s = Slots().at(ClampSmallReadout(slot));
    // Reads whichever member the row points to: slot 2 gives " Current cost: " followed by
    // texts.CostText.
    return Translate(s.OnChoice) + texts.*s.Text;
}

QString SmallReadoutEachSecond(int slot, const DisplayTexts &texts)
{
    const ReadoutSlot &s = Slots().at(ClampSmallReadout(slot));
    return Translate(s.EachSecond) + texts.*s.Text;
}

int NextSmallReadout(int slot)
{
    const int next = ClampSmallReadout(slot) + 1;
    // From 11 the next is 12, past the end, so it wraps to 1; an out-of-range 40 clamps to 11
    // first and also gives 1.
    return next >= SmallReadoutCount ? 1 : next;
}

int PreviousSmallReadout(int slot)
{
    const int previous = ClampSmallReadout(slot) - 1;
    // From 0 the previous is -1, so it wraps to 11; -5 clamps to 0 and also gives 11.
    return previous < 0 ? SmallReadoutCount - 1 : previous;
}
