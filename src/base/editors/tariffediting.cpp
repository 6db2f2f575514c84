#include "base/editors/tariffediting.h"

#include "base/core/prompter.h"
#include "base/core/workspace.h"

TariffEditing::TariffEditing(Workspace &work, Prompter &prompts) : m_work(work), m_prompts(prompts)
{
}

std::optional<TariffDraft> TariffEditing::CurrentTariff() const
{
    const TariffTable &table = m_work.Tariffs();
    if (table.Count == 0 || table.Current >= table.Count)
        return std::nullopt;
    return TariffDraft::FromRecord(table.Records[table.Current]);
}

std::optional<TariffDraft> TariffEditing::BeginAdd(int shownKind, int shownValue)
{
    if (m_work.Tariffs().Count >= TariffTable::Capacity) {
        m_prompts.ShowNotice(Prompter::Warning, TariffTexts::TableFullMessage());
        return std::nullopt;
    }
    int &counter = m_work.Settings().LastTariffIdNumber;
    ++counter;
    m_newId = quint16(counter);
    m_editMode = 0;
    m_editing = true;
    return NewTariffDraft(counter, shownKind, shownValue);
}

std::optional<TariffDraft> TariffEditing::BeginEdit()
{
    std::optional<TariffDraft> current = CurrentTariff();
    if (!current)
        return std::nullopt;
    m_editMode = 1;
    m_editing = true;
    return current;
}

bool TariffEditing::Save(const TariffDraft &draft)
{
    if (!m_editing)
        return true;
    const TariffProblem problem = CheckTariff(draft);
    if (problem != TariffProblem::None) {
        m_prompts.ShowNotice(Prompter::Error, TariffProblemText(problem) + TariffAdviceText());
        return false;
    }
    TariffTable &table = m_work.Tariffs();
    const bool adding = m_editMode == 0;
    const int skip = adding ? -1 : int(table.Current);
    const int other = FindConflictingTariff(table, draft, skip);
    if (other >= 0) {
        const QString question = ConflictQuestion(table.Records[size_t(other)].TariffName);
        if (m_prompts.AskYesNo(Prompter::Error, question) == Prompter::Yes)
            return false;
    }
    if (StoreTariff(table, draft, adding, m_newId) < 0) {
        // The table filled up or the edited tariff went away meanwhile.
        if (adding)
            m_prompts.ShowNotice(Prompter::Warning, TariffTexts::TableFullMessage());
        return false;
    }
    m_editing = false;
    m_editMode = 0;
    m_work.SaveTariffs();
    m_work.SaveSettings();
    return true;
}

void TariffEditing::Cancel()
{
    m_editing = false;
    m_editMode = 0;
}

bool TariffEditing::Delete()
{
    TariffTable &table = m_work.Tariffs();
    if (table.Count == 0 || table.Current >= table.Count)
        return false;
    if (m_prompts.AskYesNo(Prompter::Confirmation, TariffTexts::RemoveQuestion()) != Prompter::Yes)
        return false;
    return RemoveTariff(table, table.Current);
}
