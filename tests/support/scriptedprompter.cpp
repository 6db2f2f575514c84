/*
 * Answers a test's Prompter calls from a queue: each of the four entry points passes its variant
 * and the matching default to Record, which stores the call and hands out the next queued answer.
 */
#include "support/scriptedprompter.h"

#include <algorithm>

int ScriptedPrompter::AskYesNo(int kind, const QString &text, const QString &helpTopic)
{
    return Record(VariantYesNo, false, kind, text, helpTopic, m_defaultQuestion);
}

int ScriptedPrompter::AskYesNoOptOut(bool ticked, int kind, const QString &text,
                                     const QString &helpTopic)
{
    // Only this variant records the box state it was given; the other three always record false.
    return Record(VariantYesNoOptOut, ticked, kind, text, helpTopic, m_defaultQuestion);
}

int ScriptedPrompter::AskYesNoCancel(int kind, const QString &text, const QString &helpTopic)
{
    return Record(VariantYesNoCancel, false, kind, text, helpTopic, m_defaultQuestion);
}

int ScriptedPrompter::ShowNotice(int kind, const QString &text, const QString &helpTopic)
{
    return Record(VariantNotice, false, kind, text, helpTopic, m_defaultNotice);
}

qsizetype ScriptedPrompter::UnscriptedCount() const
{
    return std::count_if(m_calls.cbegin(), m_calls.cend(),
                         [](const Call &c) { return !c.scripted; });
}

void ScriptedPrompter::Clear()
{
    // The default answers set by the two setters are kept.
    m_answers.clear();
    m_calls.clear();
}

int ScriptedPrompter::Record(Variant variant, bool ticked, int kind, const QString &text,
                             const QString &helpTopic, int defaultAnswer)
{
    Call call;
    call.variant = variant;
    call.kind = kind;
    call.text = text;
    call.helpTopic = helpTopic;
    call.ticked = ticked;
    // An empty queue marks the call unscripted and returns the default, so after Queue({a, b})
    // three questions get a, b and then No, leaving UnscriptedCount at 1.
    call.scripted = !m_answers.isEmpty();
    call.result = call.scripted ? m_answers.takeFirst() : defaultAnswer;
    m_calls.append(call);
    return call.result;
}
