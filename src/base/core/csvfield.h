#pragma once

#include <QString>

// One field of a CSV line: as it is, or in double quotes (quotes inside
// doubled) when it holds a comma, a quote or a line break.
inline QString CsvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}
