#pragma once

#include "base/core/datafiles.h"

#include <QDate>
#include <QString>

// The provider table as the connection monitor uses it: one record per
// dial-up entry or pseudo-connection, found by exact name, never deleted.

// A name as a provider record holds it: cut to whole characters within the
// record's 64 bytes. Names are compared in this form, so an entry whose name
// is longer than a record holds still finds its one provider.
QString StoredProviderName(const QString &name);

// The name of the provider record in use at `index`, empty when there is none.
QString ProviderNameAt(const ProviderTable &providers, int index);
// Whether a provider record in use has exactly this name.
bool ProviderExists(const ProviderTable &providers, const QString &name);
// The index of the first provider with exactly this name, -1 when none.
int FindProvider(const ProviderTable &providers, const QString &name);
// Makes the first provider with exactly this name the current one; false
// (nothing changed) when there is none.
bool SelectProvider(ProviderTable &providers, const QString &name);
// Appends a new provider named by the first 64 characters of `name`, started
// `today`, and makes it the current one; false, with nothing changed, when the
// table is full.
bool AddProvider(ProviderTable &providers, const QString &name, QDate today);
