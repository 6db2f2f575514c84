#pragma once

#include <QString>

#include <array>

// A lookup result of one column.
namespace DncResult {
inline constexpr int NotChecked = 0;
inline constexpr int Available = 1;
inline constexpr int Taken = 2;
inline constexpr int Error = 4;
} // namespace DncResult

// Progress of a row's last lookup.
enum class DncStatus
{
    None,
    Checking,
    Connected,
    Received,
    Error,
    NoResult,
    Stopped, // the lookup was stopped while the row's query ran
};
// The stored word ("checking...", "connected", ...; "" for None).
QString DncStatusWord(DncStatus status);
// The status of a stored word; None for a word it does not know.
DncStatus DncStatusFromWord(const QString &word);

// The four looked-up columns, in lookup order.
inline constexpr int ComColumn = 0;
inline constexpr int NetColumn = 1;
inline constexpr int OrgColumn = 2;
inline constexpr int CustomColumn = 3;
inline constexpr int DncColumnCount = 4;

// The text of a column never looked up.
QString NoDomainInformation();

// One row of the domain list.
struct rdncGridOutput
{
    bool Ticked = false;
    QString Name;
    DncStatus Status = DncStatus::None;
    std::array<int, DncColumnCount> Results{};
    std::array<QString, DncColumnCount> Whois{NoDomainInformation(), NoDomainInformation(),
                                              NoDomainInformation(), NoDomainInformation()};

    bool IsEmpty() const { return Name.isEmpty(); }
    bool operator==(const rdncGridOutput &) const = default;
};

// The domain list: 498 rows held for the whole run, with the column
// selection, the custom top-level domain, the file name and the modified
// flag. Commands that change the rows are refused (false) while a lookup runs.
class DomainList
{
public:
    static constexpr int RowCount = 498;
    static QString UntitledName() { return QStringLiteral("untitled.dnc"); }

    DomainList();

    const rdncGridOutput &Row(int index) const { return m_rows[size_t(index)]; }
    rdncGridOutput &Row(int index) { return m_rows[size_t(index)]; }
    const std::array<rdncGridOutput, RowCount> &Rows() const { return m_rows; }

    std::array<bool, DncColumnCount> Selected{true, true, true, false};
    QString CustomTld;
    QString FileName = UntitledName();
    bool Modified = false;
    QString LastFolder;

    bool Busy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }

    // The full name of a row's column: the name and ".com", ".net", ".org" or
    // the custom top-level domain as typed.
    QString FullName(int row, int column) const;
    // ".com", ".net", ".org" or the custom top-level domain.
    QString ColumnTld(int column) const;
    int NamedCount() const;
    // The first row without a name, or -1.
    int FirstEmptyRow() const;

    // A row's name as the editor stores it; an empty name clears the tick.
    bool SetName(int row, const QString &name);
    bool ToggleTick(int row);
    bool SelectAll();
    bool UnselectAll();
    bool InvertSelection();
    // Stable, byte by byte on the UTF-8 names, empty rows first.
    bool SortByName();
    // Removes the ticked rows; the rest move up, empty rows fill the end.
    bool DeleteTicked();
    // Every row empty, with empty whois texts.
    bool DeleteAll();
    // Every row empty as at start; the file becomes untitled.
    bool New();
    // Every row empty as at start (before a file is read).
    void Clear();

private:
    std::array<rdncGridOutput, RowCount> m_rows;
    bool m_busy = false;
};
