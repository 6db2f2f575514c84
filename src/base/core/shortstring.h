#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A short string [n] is one length byte (0..n) followed by n bytes of text.
// Text is UTF-8; bytes that are not valid UTF-8 (files of older installs in
// an 8-bit code page) are read as Latin-1. The bytes after the length are not
// significant and are left as they are when a string is written.

// The stored bytes of a short string at `field` with capacity `capacity`
// (a length byte above the capacity is clamped to it).
QByteArray ReadShortStringBytes(const quint8 *field, int capacity);
// Writes the length byte and the bytes; `bytes` must fit the capacity.
void WriteShortStringBytes(quint8 *field, int capacity, const QByteArray &bytes);

// UTF-8 when valid, Latin-1 otherwise.
QString DecodeText(const QByteArray &bytes);
// UTF-8 cut to whole characters within `capacity` bytes.
QByteArray EncodeText(const QString &text, int capacity);

inline QString ReadShortString(const quint8 *field, int capacity)
{
    return DecodeText(ReadShortStringBytes(field, capacity));
}
inline void WriteShortString(quint8 *field, int capacity, const QString &text)
{
    WriteShortStringBytes(field, capacity, EncodeText(text, capacity));
}

// The text as it will read back after being stored in a short string [capacity].
inline QString FitShortString(const QString &text, int capacity)
{
    return DecodeText(EncodeText(text, capacity));
}
