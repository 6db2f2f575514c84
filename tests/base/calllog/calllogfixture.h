#pragma once

#include "base/calllog/usagestore.h"
#include "base/core/dateserial.h"
#include "base/core/workspace.h"
#include "support/fakeclock.h"
#include "support/testrecords.h"
#include "support/testworkspace.h"

#include <QDir>
#include <QLocale>
#include <QTest>

// A workspace on a temporary folder with tables the test fills, for the
// call-log tests. Formats are those of the United Kingdom unless a locale is
// given: short dates "dd/mm/yyyy", ',' thousands, '.' decimals.
struct CallLogFixture
{
    explicit CallLogFixture(const QString &root,
                            QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0)),
                            const QLocale &locale = QLocale(QLocale::English,
                                                            QLocale::UnitedKingdom))
        : env(TestEnvironment(root, SystemFormats::FromLocale(locale))), clock(std::move(now)),
          work(env, clock)
    {
        ClearProviderTable(work.Providers());
        ClearCallLogTable(work.CallLog());
        env.System.StartUserFormats(work.Settings());
        work.ApplyFormats();
        SignIn(QStringLiteral("Administrator"), true, true);
    }

    void SignIn(const QString &name, bool admin, bool mayEditCallLog)
    {
        work.SignInForTests(SignedInUser{
            .Name = name, .IsAdmin = admin, .MayEditCallLog = mayEditCallLog || admin});
    }

    int AddProvider(const QString &name)
    {
        ProviderTable &t = work.Providers();
        t.Records[t.Count] = NewProvider(name, clock.Today());
        return t.Count++;
    }

    int AddTariff(quint16 id, const QString &name)
    {
        TariffTable &t = work.Tariffs();
        t.Records[t.Count].TariffId = id;
        t.Records[t.Count].TariffName = name;
        return t.Count++;
    }

    int AddUser(const QString &name)
    {
        UserTable &t = work.Users();
        t.Records[t.Count].LoginName = name;
        t.Records[t.Count].UserId = t.Count + 1;
        return t.Count++;
    }

    // An entry that starts at `start` and ends `seconds` later.
    int AddEntry(int provider, const QDateTime &start, qint32 seconds, Money cost = 0,
                 quint8 tariff = 0, const QString &user = QStringLiteral("Administrator"))
    {
        CallLogTable &t = work.CallLog();
        t.Records[t.Count] = CallEntry(provider, start, seconds, cost, tariff, user);
        return t.Count++;
    }

    // The data volume of the entry that starts at `start`, kept in the
    // workspace's Usage.sqlite (made in the data folder when needed).
    void AddVolume(const QDateTime &start, const QString &provider, quint64 rx, quint64 tx,
                   const QString &user = QStringLiteral("Administrator"))
    {
        QVERIFY(QDir().mkpath(work.Paths().DataDir));
        QVERIFY(work.RecordUsage({CallStamp::FromDateTime(start), provider, user, {rx, tx}}));
    }

    static QDateTime At(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
    }

    rcalllog &Entry(int i) { return work.CallLog().Records[size_t(i)]; }

    Workspace::Environment env;
    FakeClock clock;
    Workspace work;
};
