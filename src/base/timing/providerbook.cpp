/*
 * Helpers over the fixed-capacity provider table. Every lookup compares names in their stored,
 * shortened form. Every walk over the records is bounded by Count clamped to Capacity. Adding a
 * provider also makes it the current one.
 */
#include "base/timing/providerbook.h"

#include "base/core/shortstring.h"

QString StoredProviderName(const QString &name)
{
    return FitShortString(name, rprovider::NameCapacity);
}

QString ProviderNameAt(const ProviderTable &providers, int index)
{
    // Clamping Count to Capacity keeps the index within Records even if the stored count is
    // larger.
    const int count = qMin(int(providers.Count), ProviderTable::Capacity);
    return index >= 0 && index < count ? providers.Records[size_t(index)].ProviderName : QString();
}

int FindProvider(const ProviderTable &providers, const QString &name)
{
    // Shortening the searched name the same way a record stores it lets an overlong entry name
    // match its record.
    const QString stored = StoredProviderName(name);
    const int count = qMin(int(providers.Count), ProviderTable::Capacity);
    for (int i = 0; i < count; ++i) {
        if (providers.Records[size_t(i)].ProviderName == stored)
            return i;
    }
    return -1;
}

bool ProviderExists(const ProviderTable &providers, const QString &name)
{
    return FindProvider(providers, name) >= 0;
}

bool SelectProvider(ProviderTable &providers, const QString &name)
{
    const int index = FindProvider(providers, name);
    if (index < 0)
        return false;
    providers.Current = quint16(index);
    return true;
}

bool AddProvider(ProviderTable &providers, const QString &name, QDate today)
{
    // A full table is left untouched and the caller gets false.
    if (providers.Count >= ProviderTable::Capacity)
        return false;
    const int index = providers.Count;
    providers.Records[size_t(index)] = NewProvider(StoredProviderName(name), today);
    // The new record sits at the old Count, so after the increment its index is Count - 1.
    providers.Count = quint16(index + 1);
    providers.Current = quint16(index);
    return true;
}
