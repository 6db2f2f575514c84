#pragma once

#include "base/editors/tariffrules.h"

#include <optional>

class Prompter;
class Workspace;

// One edit cycle of the tariff table: Add, Edit, Save, Cancel and Delete as
// the settings window drives them, with the messages and questions of the
// editor. The window collects the fields into a TariffDraft and shows what
// this returns.
class TariffEditing
{
public:
    TariffEditing(Workspace &work, Prompter &prompts);

    // 0 while showing or adding, 1 while editing the current tariff.
    int EditMode() const { return m_editMode; }
    bool IsEditing() const { return m_editing; }
    // The identifier taken from the counter by the last Add.
    quint16 NewId() const { return m_newId; }

    // The tariff at the current index, when there is one.
    std::optional<TariffDraft> CurrentTariff() const;

    // Starts a new tariff: spends one number of the tariff counter (kept
    // even when the tariff is cancelled) and returns the defaults, the day
    // rule carried over from the tariff on display. A full table is refused
    // with a message and nothing is spent.
    std::optional<TariffDraft> BeginAdd(int shownKind, int shownValue);
    // Starts editing the current tariff; nothing when there is none.
    std::optional<TariffDraft> BeginEdit();

    // Validates and stores: the three validation messages (the edit stays
    // open), the question about a tariff defined twice (Yes: the edit stays
    // open, nothing stored), then the record, Tariffs.data and the settings
    // (which keep the counter). True when the edit is over.
    bool Save(const TariffDraft &draft);
    // Leaves the edit without storing.
    void Cancel();
    // Asks, then removes the current tariff; the file is written later.
    // True when a tariff was removed.
    bool Delete();

private:
    Workspace &m_work;
    Prompter &m_prompts;
    int m_editMode = 0;
    bool m_editing = false;
    quint16 m_newId = 0;
};
