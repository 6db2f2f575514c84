// The settings file as the program reads it back: the main settings (formats,
// separators, numbers, window places), the call-log layout, the whois servers,
// the remembered user and a data allowance, then the formats applied to money
// and dates.
#include "base/calllog/allowance.h"
#include "base/calllog/calllogsettings.h"
#include "base/core/formats.h"
#include "base/core/mainsettings.h"
#include "base/core/settingsstore.h"
#include "base/core/workspace.h"
#include "base/dnc/whoisservers.h"
#include "fuzzinput.h"

#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("Tollbeam.ini"));
    if (!WriteFuzzFile(ini, FuzzBytes(data, size)))
        return 0;
    const SettingsStore store(ini);
    MainSettings settings;
    LoadMainSettings(store, settings);
    ReadCallLogLayout(store);
    LastSignedInUser(store);
    ReadAllowance(store, QStringLiteral("Demo Mobile"));
    ConfiguredWhoisServers(folder.path(), store);

    DisplayFormats formats(SystemFormats::FromLocale(QLocale::c()));
    formats.ApplyFormats(settings);
    formats.FormatMoney(123456789);
    formats.FormatMoney(-1);
    formats.FormatDateTime(formats.ShortDateFormat(), QDate(2026, 12, 17), QTime(23, 59, 59));
    formats.LongTimeText(QTime(0, 0, 1));
    ParseMoney(u"1234.56", formats.DecimalSeparator());
    return 0;
}
