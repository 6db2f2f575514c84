#include "base/dnc/dncfile.h"

#include "base/core/fileread.h"
#include "base/core/filewrite.h"
#include "base/core/shortstring.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

QByteArray Marker(char n)
{
    return QByteArray(1, n);
}

// A line of a name, a status or a whois text that reads like one of the
// format's own lines (a marker byte alone, or the end line) is written with
// the byte 6 before it, and so is such a line already led by bytes 6: the
// reader takes one byte 6 off exactly those lines. Any other line is written
// as it is, so files of old read the same.
constexpr QChar EscapeByte = QChar(6);

// 498 rows with four whois answers each come to a few megabytes with real
// registries' answers; a file far past that is not read into memory.
constexpr qint64 MaxDncFileBytes = 64LL * 1024 * 1024;

bool IsFormatLine(QStringView line)
{
    return line == QLatin1StringView(DncEndLine) ||
           (line.size() == 1 && line[0].unicode() >= 1 && line[0].unicode() <= 5);
}

bool IsEscapedLine(QStringView line)
{
    qsizetype lead = 0;
    while (lead < line.size() && line[lead] == EscapeByte)
        ++lead;
    return lead > 0 && IsFormatLine(line.mid(lead));
}

QString EscapedLine(const QString &line)
{
    return IsFormatLine(line) || IsEscapedLine(line) ? EscapeByte + line : line;
}

QString UnescapedLine(const QString &line)
{
    return IsEscapedLine(line) ? line.mid(1) : line;
}

// A text as the lines the reader splits it into (at CR LF), each escaped.
QByteArray EscapedText(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    for (QString &line : lines)
        line = EscapedLine(line);
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

// A result as stored: one of the known codes, else not checked.
int ResultOfLine(const QString &line)
{
    bool ok = false;
    const int value = line.trimmed().toInt(&ok);
    for (int known :
         {DncResult::NotChecked, DncResult::Available, DncResult::Taken, DncResult::Error}) {
        if (ok && value == known)
            return value;
    }
    return DncResult::NotChecked;
}

// Replaces the file whole. Those who show a failure name the file
// themselves, so the error is the reason alone.
SaveResult WriteWhole(const QString &path, const QByteArray &bytes)
{
    SaveResult result = WriteFileWhole(path, bytes, false);
    if (!result)
        result.Error = result.Reason;
    return result;
}

QByteArray ReportRule()
{
    return QByteArray(72, '-');
}

} // namespace

QByteArray DncFileBytes(const DomainList &list)
{
    QByteArray out;
    out += DncSignature + LineEnd;
    out += list.CustomTld.toUtf8() + LineEnd;
    for (const rdncGridOutput &row : list.Rows()) {
        if (row.IsEmpty())
            continue;
        out += Marker(5) + LineEnd;
        out += QByteArray(row.Ticked ? "X" : "-") + LineEnd;
        out += EscapedText(row.Name) + LineEnd;
        out += DncStatusWord(row.Status).toUtf8() + LineEnd;
        for (int result : row.Results)
            out += QByteArray::number(result) + LineEnd;
        for (int c = 0; c < DncColumnCount; ++c) {
            out += Marker(char(c + 1)) + LineEnd;
            out += EscapedText(row.Whois[size_t(c)]) + LineEnd;
        }
    }
    out += DncEndLine + LineEnd;
    return out;
}

DncReadResult ReadDncBytes(const QByteArray &bytes, DomainList &list)
{
    // CR LF ends a line; a file written with bare line feeds is read too.
    const QString text = DecodeText(bytes);
    const bool crlf = text.contains(QStringLiteral("\r\n")) || !text.contains(u'\n');
    QStringList lines = text.split(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    if (lines.first() != QString::fromLatin1(DncSignature))
        return {};

    DncReadResult result;
    result.Ok = true;
    list.Clear();
    list.CustomTld = lines.size() > 1 ? lines[1] : QString();

    int row = -1;         // the row being filled
    bool skipping = true; // before the first record, or past the last row
    int field = 0;        // plain fields read of the record
    int whois = -1;       // the whois text being read, -1 for none
    QStringList whoisLines;
    auto endWhois = [&] {
        if (whois >= 0 && !skipping)
            list.Row(row).Whois[size_t(whois)] = whoisLines.join(QStringLiteral("\r\n"));
        whois = -1;
        whoisLines.clear();
    };
    // A file ends with a line end, which gives one empty last piece.
    if (lines.size() > 2 && lines.last().isEmpty() && bytes.endsWith('\n'))
        lines.removeLast();
    for (int i = 2; i < lines.size(); ++i) {
        if (lines[i] == QString::fromLatin1(DncEndLine))
            break;
        if (IsFormatLine(lines[i])) {
            const int marker = lines[i][0].unicode();
            endWhois();
            if (marker == 5) {
                if (row + 1 >= DomainList::RowCount) {
                    skipping = true;
                    ++result.LeftOut;
                    continue;
                }
                ++row;
                skipping = false;
                field = 0;
                list.Row(row) = rdncGridOutput{};
                ++result.Records;
            } else {
                whois = marker - 1;
            }
            continue;
        }
        if (skipping)
            continue;
        const QString line = UnescapedLine(lines[i]);
        if (whois >= 0) {
            whoisLines.append(line);
            continue;
        }
        rdncGridOutput &r = list.Row(row);
        switch (field) {
        case 0:
            r.Ticked = line == u"X";
            break;
        case 1:
            r.Name = line;
            break;
        case 2:
            r.Status = DncStatusFromWord(line);
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            r.Results[size_t(field - 3)] = ResultOfLine(line);
            break;
        default:
            // Text after the seventh field starts the .com text.
            whois = ComColumn;
            whoisLines.append(line);
            break;
        }
        ++field;
    }
    endWhois();
    return result;
}

DncReadResult ReadDncFile(const QString &path, DomainList &list)
{
    // Read through the one bounded reader: a device or a pipe is refused,
    // and a file past what the list can hold is not read into memory.
    const FileRead read = ReadRegularFile(path, MaxDncFileBytes);
    if (!read.Ok()) {
        DncReadResult failed;
        failed.Error = read.Error;
        return failed;
    }
    const QByteArray &bytes = read.Bytes;
    DncReadResult result = ReadDncBytes(bytes, list);
    if (result.Ok)
        list.FileName = path;
    return result;
}

SaveResult WriteDncFile(const QString &path, DomainList &list)
{
    if (path.isEmpty())
        return {false, QStringLiteral("no file name")};
    const SaveResult result = WriteWhole(path, DncFileBytes(list));
    if (!result)
        return result;
    list.LastFolder = QFileInfo(path).absolutePath();
    list.FileName = path;
    list.Modified = false;
    return result;
}

QByteArray SelectedDomainsReport(const DomainList &list, bool availableOnly)
{
    QByteArray out;
    out += "Tollbeam D.N.C." + LineEnd;
    out += QByteArray(availableOnly ? "Available Domains" : "Selected Domains") + LineEnd;
    out += ReportRule() + LineEnd;
    int n = 1;
    for (const rdncGridOutput &row : list.Rows()) {
        if (row.IsEmpty() || !row.Ticked)
            continue;
        for (int c = 0; c < DncColumnCount; ++c) {
            if (!list.Selected[size_t(c)])
                continue;
            if (availableOnly && row.Results[size_t(c)] != DncResult::Available)
                continue;
            out += QByteArray::number(n) + ": " + row.Name.toUtf8() +
                   list.ColumnTld(c).toUpper().toUtf8() + LineEnd;
            out += EscapedText(row.Whois[size_t(c)]) + LineEnd;
            out += ReportRule() + LineEnd;
            ++n;
        }
    }
    out += QByteArray(availableOnly ? "Total number of Available Domains: "
                                    : "Total number of Selected Domains: ") +
           QByteArray::number(n - 1) + LineEnd;
    return out;
}

SaveResult WriteSelectedDomainsReport(const QString &path, const DomainList &list,
                                      bool availableOnly)
{
    return WriteWhole(path, SelectedDomainsReport(list, availableOnly));
}
