#pragma once

#include <QString>

// The program's message dialog as a service: every question, warning, error
// and notice goes through one Prompter. The desktop program shows its own
// modal dialog; tests script the answers.
class Prompter
{
public:
    // What the message is about; decides the caption, the large label and the
    // picture of the dialog.
    enum Kind
    {
        Warning = 0,
        Error = 1,
        Information = 2,
        Confirmation = 3
    };

    // Result codes returned by the variants.
    static constexpr int Yes = 6;
    static constexpr int No = 7;
    static constexpr int Cancel = 2;
    // Added to Yes or No when the "do not show again" box was ticked.
    static constexpr int OptOutOffset = 1000;

    virtual ~Prompter() = default;

    // "Yes" and "No": returns Yes or No.
    virtual int AskYesNo(int kind, const QString &text, const QString &helpTopic = {}) = 0;
    // As AskYesNo, with the "Do not show this message again" box ticked or not
    // at start; a ticked box adds OptOutOffset to the answer.
    virtual int AskYesNoOptOut(bool ticked, int kind, const QString &text,
                               const QString &helpTopic = {}) = 0;
    // "Yes", "No" and "Cancel": returns Yes, No or Cancel.
    virtual int AskYesNoCancel(int kind, const QString &text, const QString &helpTopic = {}) = 0;
    // A notice with only "OK": returns Cancel (2).
    virtual int ShowNotice(int kind, const QString &text, const QString &helpTopic = {}) = 0;

    // Splits an AskYesNoOptOut result into the answer and the state of the box.
    static bool OptOutTicked(int result) { return result >= OptOutOffset; }
    static int OptOutAnswer(int result)
    {
        return result >= OptOutOffset ? result - OptOutOffset : result;
    }
};
