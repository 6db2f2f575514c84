#pragma once

#include "base/core/userpasswords.h"
#include "base/core/workspace.h"
#include "support/fakeclock.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"

#include <QTemporaryDir>

// A started workspace in a temporary folder with a user table the test fills.
struct UsersFixture
{
    UsersFixture() : work(TestEnvironment(dir.path(), Formats()), clock)
    {
        work.Start();
        work.ApplyFormats();
        // A start in an empty folder makes the default administrator; the
        // tests fill the table themselves.
        work.Users() = UserTable();
    }

    static SystemFormats Formats()
    {
        SystemFormats f;
        f.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        f.DateSeparator = u'/';
        return f;
    }

    ruser &AddUser(const QString &name, bool admin = false)
    {
        UserTable &t = work.Users();
        ruser &u = t.Records[t.Count];
        u = ruser{};
        u.LoginName = name;
        u.IsAdministrator = admin;
        u.PeriodTo = 86399;
        t.Count = quint16(t.Count + 1);
        return u;
    }

    QTemporaryDir dir;
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Workspace work;
    ScriptedPrompter prompts;
};
