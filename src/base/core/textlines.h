#pragma once

#include <QByteArray>

// The line of `content` that begins at `start`, without its line end ("\n" or
// "\r\n"); `start` moves past the line end. Past the end of `content` the line
// is empty and `start` stays past the end.
inline QByteArray TakeLine(const QByteArray &content, qsizetype &start)
{
    if (start >= content.size())
        return {};
    qsizetype end = content.indexOf('\n', start);
    if (end < 0)
        end = content.size();
    qsizetype stop = end;
    if (stop > start && content[stop - 1] == '\r')
        --stop;
    const QByteArray line = content.sliced(start, stop - start);
    start = end + 1;
    return line;
}
