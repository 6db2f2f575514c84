/*
 * Holds the status words stored for each row and the commands on the fixed array of rows. Each
 * editing command returns false while the list is busy, while Clear does not check. Only SetName,
 * DeleteTicked and DeleteAll set Modified.
 */
#include "base/dnc/domainlist.h"

#include <algorithm>

QString DncStatusWord(DncStatus status)
{
    switch (status) {
    case DncStatus::None:
        return {};
    case DncStatus::Checking:
        return QStringLiteral("checking...");
    case DncStatus::Connected:
        return QStringLiteral("connected");
    case DncStatus::Received:
        return QStringLiteral("received");
    case DncStatus::Error:
        return QStringLiteral("error");
    case DncStatus::NoResult:
        return QStringLiteral("no result");
    case DncStatus::Stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

// The reverse of DncStatusWord over every status but None, so the empty word and any unknown word
// both give None.
DncStatus DncStatusFromWord(const QString &word)
{
    for (DncStatus s : {DncStatus::Checking, DncStatus::Connected, DncStatus::Received,
                        DncStatus::Error, DncStatus::NoResult, DncStatus::Stopped}) {
        if (DncStatusWord(s) == word)
            return s;
    }
    return DncStatus::None;
}

QString NoDomainInformation()
{
    return QStringLiteral("Domain Information is not available.");
}

DomainList::DomainList() = default;

QString DomainList::ColumnTld(int column) const
{
    switch (column) {
    case ComColumn:
        return QStringLiteral(".com");
    case NetColumn:
        return QStringLiteral(".net");
    case OrgColumn:
        return QStringLiteral(".org");
    // Any other column, CustomColumn included, gives the custom top-level domain as typed, neither
    // trimmed nor lowercased.
    default:
        return CustomTld;
    }
}

QString DomainList::FullName(int row, int column) const
{
    return Row(row).Name + ColumnTld(column);
}

int DomainList::NamedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const rdncGridOutput &r) { return !r.IsEmpty(); }));
}

int DomainList::FirstEmptyRow() const
{
    for (int i = 0; i < RowCount; ++i) {
        if (m_rows[size_t(i)].IsEmpty())
            return i;
    }
    return -1;
}

// False on a busy list or a row out of range. An emptied row loses its tick, so DeleteTicked does
// not remove it.
bool DomainList::SetName(int row, const QString &name)
{
    if (m_busy || row < 0 || row >= RowCount)
        return false;
    rdncGridOutput &r = m_rows[size_t(row)];
    r.Name = name;
    if (name.isEmpty())
        r.Ticked = false;
    Modified = true;
    return true;
}

bool DomainList::ToggleTick(int row)
{
    if (m_busy || row < 0 || row >= RowCount || m_rows[size_t(row)].IsEmpty())
        return false;
    m_rows[size_t(row)].Ticked = !m_rows[size_t(row)].Ticked;
    return true;
}

bool DomainList::SelectAll()
{
    if (m_busy)
        return false;
    for (rdncGridOutput &r : m_rows)
        r.Ticked = r.Ticked || !r.IsEmpty();
    return true;
}

bool DomainList::UnselectAll()
{
    if (m_busy)
        return false;
    for (rdncGridOutput &r : m_rows) {
        if (!r.IsEmpty())
            r.Ticked = false;
    }
    return true;
}

bool DomainList::InvertSelection()
{
    if (m_busy)
        return false;
    for (rdncGridOutput &r : m_rows) {
        if (!r.IsEmpty())
            r.Ticked = !r.Ticked;
    }
    return true;
}

bool DomainList::SortByName()
{
    if (m_busy)
        return false;
    // Comparing UTF-8 bytes puts an empty name before any other, so empty rows gather at the top,
    // and stable_sort keeps equal names in their order.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const rdncGridOutput &a, const rdncGridOutput &b) {
                         return a.Name.toUtf8() < b.Name.toUtf8();
                     });
    return true;
}

bool DomainList::DeleteTicked()
{
    if (m_busy)
        return false;
    Modified = true;
    // stable_partition moves the unticked rows forward in their order, and the ticked ones behind
    // them are overwritten with default rows.
    auto end = std::stable_partition(m_rows.begin(), m_rows.end(),
                                     [](const rdncGridOutput &r) { return !r.Ticked; });
    std::fill(end, m_rows.end(), rdncGridOutput{});
    return true;
}

bool DomainList::DeleteAll()
{
    if (m_busy)
        return false;
    Modified = true;
    // Unlike Clear, each whois text is emptied instead of being set to NoDomainInformation.
    rdncGridOutput empty;
    empty.Whois.fill(QString());
    m_rows.fill(empty);
    return true;
}

bool DomainList::New()
{
    if (m_busy)
        return false;
    Clear();
    FileName = UntitledName();
    return true;
}

void DomainList::Clear()
{
    // The busy flag, Modified and FileName are left as they are.
    m_rows.fill(rdncGridOutput{});
}
