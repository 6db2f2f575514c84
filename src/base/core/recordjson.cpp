#include "base/core/recordjson.h"

namespace {
QJsonValue MoneyValue(Money m)
{
    return MoneyToFixed(m, 4);
}
} // namespace

QJsonArray StampToJson(const CallStamp &stamp)
{
    QJsonArray a;
    for (quint8 b : stamp.Bytes)
        a.append(int(b));
    return a;
}

QJsonObject ToJson(const rprovider &r)
{
    return {
        {QStringLiteral("ProviderName"), r.ProviderName},
        {QStringLiteral("TodateSeconds"), r.TodateSeconds},
        {QStringLiteral("TodateCost"), MoneyValue(r.TodateCost)},
        {QStringLiteral("ChargesTodate"), MoneyValue(r.ChargesTodate)},
        {QStringLiteral("TodateCalls"), r.TodateCalls},
        {QStringLiteral("DetailsEdited"), r.DetailsEdited},
        {QStringLiteral("MonthSeconds"), r.MonthSeconds},
        {QStringLiteral("MonthCost"), MoneyValue(r.MonthCost)},
        {QStringLiteral("MonthCalls"), r.MonthCalls},
        {QStringLiteral("TodaySeconds"), r.TodaySeconds},
        {QStringLiteral("TodayCost"), MoneyValue(r.TodayCost)},
        {QStringLiteral("TodayCalls"), r.TodayCalls},
        {QStringLiteral("MonthlyMaxHours"), r.MonthlyMaxHours},
        {QStringLiteral("ExcessHourCost"), MoneyValue(r.ExcessHourCost)},
        {QStringLiteral("MonthlyFee"), MoneyValue(r.MonthlyFee)},
        {QStringLiteral("DateStarted"), r.DateStarted},
        {QStringLiteral("DayDate"), r.DayDate},
        {QStringLiteral("MonthDate"), r.MonthDate},
        {QStringLiteral("LastCallDate"), r.LastCallDate},
    };
}

QJsonObject ToJson(const rcalllog &r)
{
    return {
        {QStringLiteral("StartStamp"), StampToJson(r.StartStamp)},
        {QStringLiteral("EndStamp"), StampToJson(r.EndStamp)},
        {QStringLiteral("LogProvider"), r.LogProvider},
        {QStringLiteral("LogDuration"), r.LogDuration},
        {QStringLiteral("LogCost"), MoneyValue(r.LogCost)},
        {QStringLiteral("LogTariff"), r.LogTariff},
        {QStringLiteral("LogUser"), r.LogUser},
    };
}

QJsonObject ToJson(const rtariff &r)
{
    return {
        {QStringLiteral("TariffId"), r.TariffId},
        {QStringLiteral("TariffName"), r.TariffName},
        {QStringLiteral("StartTime"), r.StartTime},
        {QStringLiteral("EndTime"), r.EndTime},
        {QStringLiteral("ChargeUnit"), r.ChargeUnit},
        {QStringLiteral("UnitSeconds"), r.UnitSeconds},
        {QStringLiteral("ChargeType"), r.ChargeType},
        {QStringLiteral("UnitCost"), MoneyValue(r.UnitCost)},
        {QStringLiteral("MinimumCharge"), MoneyValue(r.MinimumCharge)},
        {QStringLiteral("MinChargeStart"), r.MinChargeStart},
        {QStringLiteral("MinChargeDuration"), r.MinChargeDuration},
        {QStringLiteral("WhenKind"), r.WhenKind},
        {QStringLiteral("WhenValue"), r.WhenValue},
        {QStringLiteral("WhenDate"), r.WhenDate},
        {QStringLiteral("WhenDateTo"), r.WhenDateTo},
        {QStringLiteral("TariffSpare"), r.TariffSpare},
        {QStringLiteral("UsedSeconds"), r.UsedSeconds},
        {QStringLiteral("UsedCost"), MoneyValue(r.UsedCost)},
        {QStringLiteral("UsedCalls"), r.UsedCalls},
    };
}

QJsonObject ToJson(const ralert &r)
{
    return {
        {QStringLiteral("AlarmIndex"), r.AlarmIndex},
        {QStringLiteral("AlarmActive"), r.AlarmActive},
        {QStringLiteral("AlarmDescription"), r.AlarmDescription},
        {QStringLiteral("TriggerKind"), r.TriggerKind},
        {QStringLiteral("TriggerTime"), r.TriggerTime},
        {QStringLiteral("TriggerCost"), MoneyValue(r.TriggerCost)},
        {QStringLiteral("AutoDisconnect"), r.AutoDisconnect},
        {QStringLiteral("GraceOn"), r.GraceOn},
        {QStringLiteral("GraceSeconds"), r.GraceSeconds},
        {QStringLiteral("RunApplication"), r.RunApplication},
        {QStringLiteral("ApplicationPath"), r.ApplicationPath},
        {QStringLiteral("UserCanDeactivate"), r.UserCanDeactivate},
        {QStringLiteral("SoundFile"), r.SoundFile},
        {QStringLiteral("PlaySound"), r.PlaySound},
    };
}

QJsonObject ToJson(const ruser &r)
{
    return {
        {QStringLiteral("UserId"), r.UserId},
        {QStringLiteral("Barred"), r.Barred},
        {QStringLiteral("IsAdministrator"), r.IsAdministrator},
        {QStringLiteral("LoginName"), r.LoginName},
        {QStringLiteral("Password"), r.Password.isEmpty() ? QString() : QStringLiteral("***")},
        {QStringLiteral("LastUsed"), r.LastUsed},
        {QStringLiteral("PeriodFrom"), r.PeriodFrom},
        {QStringLiteral("PeriodTo"), r.PeriodTo},
        {QStringLiteral("LimitOn"), r.LimitOn},
        {QStringLiteral("MaxSeconds"), r.MaxSeconds},
        {QStringLiteral("TotalSeconds"), r.TotalSeconds},
        {QStringLiteral("Uses"), r.Uses},
        {QStringLiteral("MayEditTariffs"), r.MayEditTariffs},
        {QStringLiteral("MayEditProviders"), r.MayEditProviders},
        {QStringLiteral("MayEditAlarms"), r.MayEditAlarms},
        {QStringLiteral("MayEditCallLog"), r.MayEditCallLog},
    };
}
