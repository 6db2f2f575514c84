/*
 * Answers kept-volume questions from a four-entry, most-recently-used list, and goes to the usage
 * store only when the usage generation moved or the question is new.
 */
#include "base/timing/keptvolume.h"

#include "base/calllog/usagestore.h"
#include "base/core/workspace.h"

ByteCounters KeptVolume::Between(const QString &provider, const BillingPeriod &range)
{
    const quint64 generation = m_work.UsageGeneration();
    for (qsizetype i = 0; i < m_answers.size(); ++i) {
        const Answer &a = m_answers[i];
        // A hit needs the current generation, so any change to the usage data turns all older
        // answers into misses. Moving the hit to the front keeps the list in most-recent-first
        // order, so removeLast drops the least recently used answer.
        if (a.Generation == generation && a.Provider == provider && a.Range == range) {
            m_answers.move(i, 0);
            return m_answers.first().Bytes;
        }
    }
    ByteCounters bytes;
    // With no usage store the answer is zero counters, which are remembered like any other answer.
    if (const UsageStore *store = m_work.ExistingUsage())
        bytes = store->Between(range.First, range.Last, provider);
    m_answers.prepend({provider, range, generation, bytes});
    if (m_answers.size() > Remembered)
        m_answers.removeLast();
    return bytes;
}
