#pragma once

#include <QByteArray>
#include <QtGlobal>

// The user-file scrambler hides log-in names and passwords in Users.data: a
// running XOR of every byte with the high byte of a 16-bit value that starts
// at the key and moves on with each scrambled byte. The length never changes
// and UnscrambleText undoes ScrambleText for any bytes and key.
//
// The key belongs to the installation (setting Settings/UserFileKey); this is
// its value when nothing else is configured.
inline constexpr quint16 DefaultUserFileKey = 14973;

QByteArray ScrambleText(const QByteArray &text, quint16 key);
QByteArray UnscrambleText(const QByteArray &text, quint16 key);

// The same transforms in place, for bytes already inside a record buffer.
void ScrambleBytes(quint8 *bytes, qsizetype length, quint16 key);
void UnscrambleBytes(quint8 *bytes, qsizetype length, quint16 key);
