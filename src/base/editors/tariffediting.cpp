/*
 * Binds the shared edit cycle to the workspace's tariff table. Each hook reads or changes
 * m_work.Tariffs(). Accept runs the tariff checks and asks the double-definition question.
 * WriteFile saves the tariffs and the settings, then announces the change. BeginAdd spends one
 * counter number and keeps it in m_newId, which Store uses when the added record is written.
 */
#include "base/editors/tariffediting.h"

#include "base/core/prompter.h"
#include "base/core/workspace.h"

TariffEditing::TariffEditing(Workspace &work, Prompter &prompts)
    : TableEditing(prompts), m_work(work)
{
}

std::optional<TariffDraft> TariffEditing::BeginAdd(int shownKind, int shownValue)
{
    return BeginAddWith([&] {
        // The counter lives in the settings, and Cancel does not undo the increment. It reaches
        // the file when WriteFile saves the settings.
        int &counter = m_work.Settings().LastTariffIdNumber;
        ++counter;
        m_newId = quint16(counter);
        return NewTariffDraft(counter, shownKind, shownValue);
    });
}

bool TariffEditing::HasCurrent() const
{
    return HasCurrentRecord(m_work.Tariffs());
}

bool TariffEditing::IsFull() const
{
    return IsTableFull(m_work.Tariffs());
}

TariffDraft TariffEditing::CurrentDraft() const
{
    const TariffTable &table = m_work.Tariffs();
    return TariffDraft::FromRecord(table.Records[table.Current]);
}

bool TariffEditing::Accept(const TariffDraft &draft)
{
    const TariffProblem problem = CheckTariff(draft);
    if (problem != TariffProblem::None) {
        Prompts().ShowNotice(Prompter::Error, TariffProblemText(problem) + TariffAdviceText());
        return false;
    }
    const TariffTable &table = m_work.Tariffs();
    // When overwriting, the edited record is skipped so it does not conflict with itself. When
    // adding, -1 skips nothing.
    const int skip = Mode() == ::EditMode::Add ? -1 : int(table.Current);
    const int other = FindConflictingTariff(table, draft, skip);
    if (other >= 0) {
        const QString question = ConflictQuestion(table.Records[size_t(other)].TariffName);
        // Yes means the user wants to re-edit, so the draft is refused and the edit stays open. No
        // stores it despite the conflict.
        if (Prompts().AskYesNo(Prompter::Error, question) == Prompter::Yes)
            return false;
    }
    return true;
}

void TariffEditing::Store(const TariffDraft &draft)
{
    StoreTariff(m_work.Tariffs(), draft, Mode() == ::EditMode::Add, m_newId);
}

void TariffEditing::WriteFile()
{
    m_work.SaveTariffs();
    m_work.SaveSettings();
    m_work.NotifyTableChanged(DataFileId::Tariffs);
}

bool TariffEditing::RemoveCurrent()
{
    TariffTable &table = m_work.Tariffs();
    return RemoveTariff(table, table.Current);
}

QString TariffEditing::TableFullText() const
{
    return TariffTexts::TableFullMessage();
}

QString TariffEditing::RemoveQuestion() const
{
    return TariffTexts::RemoveQuestion();
}
