#pragma once

#include "base/core/datafiles.h"
#include "base/core/records.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// A user's Password field holds one of three things: "" (no password), a
// salted PBKDF2-SHA256 digest in the text form
//   $pbkdf2-sha256$<iterations>$<salt>$<hash>
// (16-byte salt and 24-byte hash in unpadded base64, 77 bytes in all, so it
// fits the 80-byte field), or, in files of older installs, the password itself
// in plain text. A plain password still signs in and is replaced by a digest
// when its user signs in.

// Iterations of a newly set password, chosen so that one check takes about a
// tenth of a second on an ordinary desktop (QPasswordDigestor derives roughly
// 750 iterations per millisecond there).
inline constexpr int PasswordIterations = 75000;

// Stores "" for an empty password, otherwise a digest with a fresh salt.
void SetPassword(ruser &user, const QString &plain);
// True when `typed` is the user's password: exact and case-sensitive,
// compared in constant time for digests and legacy plain passwords alike.
bool VerifyPassword(const ruser &user, const QString &typed);
// True for a well-formed digest text.
bool IsPasswordDigest(const QString &stored);
// The digest text of `plain` with the given salt and iteration count.
QString MakePasswordDigest(const QString &plain, const QByteArray &salt, int iterations);
// True when the stored value is a legacy plain password (neither empty, nor a
// digest, nor a damaged digest) that its user's next log-in turns into a digest.
bool NeedsPasswordUpgrade(const ruser &user);

// True for a stored value that claims to be a digest but is not a usable one
// (cut, garbled, or asking for more key-derivation rounds than a log-in may
// take): it matches no password and is never taken for a plain one.
bool IsDamagedPassword(const QString &stored);

// True when some user in use is an administrator with a name who can sign in
// (the password record is not damaged).
bool HasUsableAdministrator(const UserTable &table);
// True when some user in use has a damaged password record.
bool HasDamagedPassword(const UserTable &table);
// True when nobody could manage the users any more: no usable administrator,
// and the file was not whole (missing, damaged, unreadable), held no users,
// or holds damaged password records. A whole file whose users are all
// ordinary users is someone's choice and is left as it is.
bool NeedsDefaultAdministrator(const UserTable &table, bool fileWhole);
// Adds the default administrator of a first start after the users in use
// (over the last one when the table is full).
void AddDefaultAdministrator(UserTable &table, QDate today);

// The table made at first start when no Users.data exists: one barred
// administrator "Administrator" with no password, every right and no limit.
void MakeDefaultUserTable(UserTable &table, QDate today);
