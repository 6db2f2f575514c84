#pragma once

#include "base/editors/tableediting.h"
#include "base/editors/tariffrules.h"

#include <optional>

class Prompter;
class Workspace;

// One edit cycle of the tariff table: Add, Edit, Save, Cancel and Delete as
// the settings window drives them, with the messages and questions of the
// editor. The window collects the fields into a TariffDraft and shows what
// this returns. EditMode, IsEditing, BeginEdit, Save, Cancel and Delete are
// the shared machine's (see TableEditing).
class TariffEditing : public TableEditing<TariffDraft>
{
public:
    TariffEditing(Workspace &work, Prompter &prompts);

    // The identifier taken from the counter by the last Add.
    quint16 NewId() const { return m_newId; }

    // The tariff at the current index, when there is one.
    std::optional<TariffDraft> CurrentTariff() const { return Current(); }

    // Starts a new tariff: spends one number of the tariff counter (kept
    // even when the tariff is cancelled) and returns the defaults, the day
    // rule carried over from the tariff on display. A full table is refused
    // with a message and nothing is spent.
    std::optional<TariffDraft> BeginAdd(int shownKind, int shownValue);

    // Save validates and stores: the three validation messages (the edit
    // stays open), the question about a tariff defined twice (Yes: the edit
    // stays open, nothing stored), then the record, Tariffs.data and the
    // settings (which keep the counter).

private:
    bool HasCurrent() const override;
    bool IsFull() const override;
    TariffDraft CurrentDraft() const override;
    bool Accept(const TariffDraft &draft) override;
    void Store(const TariffDraft &draft) override;
    void WriteFile() override;
    bool RemoveCurrent() override;
    QString TableFullText() const override;
    QString RemoveQuestion() const override;

    Workspace &m_work;
    quint16 m_newId = 0;
};
