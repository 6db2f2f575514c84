#pragma once

#include "base/core/datafiles.h"
#include "base/core/prompter.h"

#include <QString>

#include <optional>
#include <utility>

// What an edit cycle is doing with the table.
enum class EditMode
{
    Add = 0,       // the draft becomes a new record
    Overwrite = 1, // the draft replaces the current record
};

// One edit cycle of a table of records as the settings window drives it:
// Add or Edit hands out a draft of the record's fields, Save stores it and
// writes the file, Cancel drops it, Delete asks and removes the current
// record. The machine owns the order of the steps, the messages of a full
// table and the removal question; an editor of one table says how its table
// and records work through the hooks below.
//
// Rules every editor shares:
// - Add on a full table shows the table-full notice and starts nothing.
// - Save outside an edit stores nothing and returns false.
// - Save checks the draft first (Accept: its messages or questions; a refusal
//   keeps the edit open), then, when adding, a table that filled up meanwhile
//   (the notice; the edit stays open), and when overwriting, a current record
//   that went away meanwhile (the edit ends, nothing is stored).
// - Delete asks only when the current record may be removed; the file is
//   written with the next save, not by Delete.
template <typename Draft> class TableEditing
{
public:
    virtual ~TableEditing() = default;

    // 0 while showing or adding, 1 while overwriting the current record.
    int EditMode() const { return int(m_mode); }
    ::EditMode Mode() const { return m_mode; }
    bool IsEditing() const { return m_editing; }

    // The current record's fields, when there is a current record.
    std::optional<Draft> Current() const
    {
        if (!HasCurrent())
            return std::nullopt;
        return CurrentDraft();
    }

    // Starts editing the current record; nothing when there is none.
    std::optional<Draft> BeginEdit()
    {
        std::optional<Draft> current = Current();
        if (!current)
            return std::nullopt;
        Start(::EditMode::Overwrite);
        return current;
    }

    // Stores the draft and writes the file; true when it was stored and the
    // edit is over (see the rules above for a refusal).
    bool Save(const Draft &draft)
    {
        if (!m_editing)
            return false;
        if (!Accept(draft))
            return false;
        if (m_mode == ::EditMode::Add && IsFull()) {
            m_prompts.ShowNotice(Prompter::Warning, TableFullText());
            return false;
        }
        if (m_mode == ::EditMode::Overwrite && !HasCurrent()) {
            Stop();
            return false;
        }
        Store(draft);
        Stop();
        WriteFile();
        return true;
    }

    // Leaves the edit without storing.
    void Cancel() { Stop(); }

    // Asks, then removes the current record. True when one was removed.
    bool Delete()
    {
        if (!MayRemoveCurrent())
            return false;
        if (m_prompts.AskYesNo(Prompter::Confirmation, RemoveQuestion()) != Prompter::Yes)
            return false;
        return RemoveCurrent();
    }

protected:
    explicit TableEditing(Prompter &prompts) : m_prompts(prompts) {}

    Prompter &Prompts() const { return m_prompts; }

    // Starts adding with the draft `makeDraft` returns; it runs only when the
    // table has room. An editor's BeginAdd passes whatever its defaults need.
    template <typename MakeDraft> std::optional<Draft> BeginAddWith(MakeDraft &&makeDraft)
    {
        if (IsFull()) {
            m_prompts.ShowNotice(Prompter::Warning, TableFullText());
            return std::nullopt;
        }
        Start(::EditMode::Add);
        return std::forward<MakeDraft>(makeDraft)();
    }

    // The table.
    virtual bool HasCurrent() const = 0;
    virtual bool IsFull() const = 0;
    // The fields of the current record (called only when there is one).
    virtual Draft CurrentDraft() const = 0;

    // Checks a draft before it is stored: shows its messages, asks its
    // questions; false keeps the edit open. Mode() tells adding from
    // overwriting. Accepts everything unless an editor validates.
    virtual bool Accept(const Draft &) { return true; }
    // Writes the draft into the table: a new record made current when adding
    // (the table has room), the current record when overwriting (there is one).
    virtual void Store(const Draft &draft) = 0;
    // Writes the table's file (and whatever else a stored record changes).
    virtual void WriteFile() = 0;

    // Whether Delete may offer to remove the current record.
    virtual bool MayRemoveCurrent() const { return HasCurrent(); }
    // Removes the current record; false when nothing was removed.
    virtual bool RemoveCurrent() = 0;

    virtual QString TableFullText() const = 0;
    virtual QString RemoveQuestion() const = 0;

private:
    void Start(::EditMode mode)
    {
        m_mode = mode;
        m_editing = true;
    }
    void Stop()
    {
        m_mode = ::EditMode::Add;
        m_editing = false;
    }

    Prompter &m_prompts;
    ::EditMode m_mode = ::EditMode::Add;
    bool m_editing = false;
};

// The table questions for the fixed-size data tables.
template <typename R, int N> bool HasCurrentRecord(const DataTable<R, N> &table)
{
    return table.Current < table.Count && table.Current < N;
}

template <typename R, int N> bool IsTableFull(const DataTable<R, N> &table)
{
    return table.Count >= N;
}

// Takes the next free slot into use and makes it current; the caller made
// sure there is one. Returns the record, every byte as the slot held it.
template <typename R, int N> R &AppendRecord(DataTable<R, N> &table)
{
    table.Count = quint16(table.Count + 1);
    table.Current = quint16(table.Count - 1);
    return table.Records[table.Current];
}

// Removes one record: every later record moves down one slot with all its
// bytes and the count drops by one; the current index is left as it is.
// False when the index is not in use.
template <typename R, int N> bool RemoveRecord(DataTable<R, N> &table, int index)
{
    const int count = qMin(int(table.Count), N);
    if (index < 0 || index >= count)
        return false;
    for (int i = index; i + 1 < count; ++i)
        table.Records[size_t(i)] = table.Records[size_t(i + 1)];
    table.Count = quint16(count - 1);
    return true;
}
