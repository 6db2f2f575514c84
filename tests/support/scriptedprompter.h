#pragma once

#include "base/core/prompter.h"

#include <QList>
#include <QString>

// A Prompter for tests: the test queues the answers (result codes) in the
// order the questions will come; every call is recorded. A call with no
// queued answer is recorded as unscripted and gets the default answer (No for
// questions, Cancel for notices), so the test can assert that nothing
// unexpected was asked.
class ScriptedPrompter final : public Prompter
{
public:
    enum Variant
    {
        VariantYesNo,
        VariantYesNoOptOut,
        VariantYesNoCancel,
        VariantNotice
    };

    struct Call
    {
        Variant variant = VariantYesNo;
        int kind = 0;
        QString text;
        QString helpTopic;
        bool ticked = false; // the box state given to AskYesNoOptOut
        bool scripted = true;
        int result = 0;
    };

    // Queues one answer; answers are used first in, first out.
    void Queue(int result) { m_answers.append(result); }
    void Queue(std::initializer_list<int> results)
    {
        for (int r : results)
            m_answers.append(r);
    }

    void SetDefaultQuestionAnswer(int result) { m_defaultQuestion = result; }
    void SetDefaultNoticeAnswer(int result) { m_defaultNotice = result; }

    int AskYesNo(int kind, const QString &text, const QString &helpTopic = {}) override;
    int AskYesNoOptOut(bool ticked, int kind, const QString &text,
                       const QString &helpTopic = {}) override;
    int AskYesNoCancel(int kind, const QString &text, const QString &helpTopic = {}) override;
    int ShowNotice(int kind, const QString &text, const QString &helpTopic = {}) override;

    const QList<Call> &Calls() const { return m_calls; }
    const Call &LastCall() const { return m_calls.last(); }
    qsizetype CallCount() const { return m_calls.size(); }
    // Calls that found no queued answer.
    qsizetype UnscriptedCount() const;
    // Answers queued but not used yet.
    qsizetype PendingAnswers() const { return m_answers.size(); }
    // Forgets the recorded calls and the queued answers.
    void Clear();

private:
    int Record(Variant variant, bool ticked, int kind, const QString &text,
               const QString &helpTopic, int defaultAnswer);

    QList<int> m_answers;
    QList<Call> m_calls;
    int m_defaultQuestion = Prompter::No;
    int m_defaultNotice = Prompter::Cancel;
};
