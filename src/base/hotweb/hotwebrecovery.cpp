/*
 * Keeps a modified bookmark collection in a side file and offers it back at a later start.
 * KeepUnsavedHotWeb writes only while HotWebModified is set. OfferHotWebRecovery asks through the
 * Prompter and, on Yes, swaps a freshly read copy's tables into the open collection. The side file
 * is removed after Yes or No and stays after Cancel or a failed read.
 */
#include "base/hotweb/hotwebrecovery.h"

#include "base/core/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("HotWeb", text);
}

} // namespace

QString HotWebRecoveryPath(const HotWebCollection &c)
{
    return c.ResolvePath(c.HotWebFileName) + QStringLiteral(".recovery");
}

SaveResult KeepUnsavedHotWeb(const HotWebCollection &c)
{
    if (!c.HotWebModified)
        return {};
    return WriteFileWhole(HotWebRecoveryPath(c), c.EncodeHotWebFile(), true);
}

HotWebRecovery OfferHotWebRecovery(HotWebCollection &c, Prompter &prompts)
{
    const QString kept = HotWebRecoveryPath(c);
    // Without a kept file nothing is asked.
    if (!QFileInfo(kept).isFile())
        return HotWebRecovery::None;
    const QString shown = QDir::toNativeSeparators(c.ResolvePath(c.HotWebFileName));
    const int answer = prompts.AskYesNoCancel(
        Prompter::Confirmation,
        Translate("Tollbeam ended without saving the changes to %1. Take the unsaved bookmarks "
                  "back? (No discards them; Cancel asks again next time.)")
            .arg(shown));
    if (answer == Prompter::Cancel)
        return HotWebRecovery::Kept;
    if (answer == Prompter::Yes) {
        // The kept file is read into a separate collection, so a file that fails to load leaves
        // the open collection untouched.
        HotWebCollection back;
        const HotWebLoadResult read = back.LoadHotWebFile(kept);
        if (read.Status != HotWebLoad::Loaded) {
            prompts.ShowNotice(Prompter::Warning, read.Message);
            return HotWebRecovery::Failed;
        }
        c.ReplaceTables(std::move(back), true);
        c.HotWebModified = true;
    }
    // Taken back (it lives in the open collection now) or let go.
    QFile::remove(kept);
    SyncFolder(QFileInfo(kept).absolutePath());
    return answer == Prompter::Yes ? HotWebRecovery::Restored : HotWebRecovery::Discarded;
}
