#pragma once

#include "base/core/datafiles.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

// Tariff tables as JSON, so users can pass a table on:
//   {"format": "tollbeam-tariffs", "version": 1, "tariffs": [ {...}, ... ]}
// Each tariff carries the fields of the record's field list (records.h) by
// name, as tollbeam-cli dump writes them except that the whole-day dates
// WhenDate and WhenDateTo are ISO dates ("2024-12-25") or null when no date
// is set; money is a string with four decimals ("0.0125"). An import reads
// every field but the id and the usage totals.

QJsonDocument TariffsToJson(const TariffTable &table);

struct TariffImportResult
{
    bool Ok = false;
    QString Error;        // why the whole file was refused
    int Imported = 0;     // tariffs appended
    QStringList Warnings; // tariffs defined twice (they are imported all the same)
};

// Appends the file's tariffs to the table in file order. Each gets a new id
// from the counter (which is advanced) and zero usage totals; the name is cut
// to the record's 64 characters. Every entry must be well formed (all fields
// of the right type and range) and pass the editor's checks (a name, start
// before end, a range's first date before its last); otherwise, or when the
// table would overflow, nothing changes and Error says which entry failed.
// A tariff defined for the same time and days as one already in the table
// (or earlier in the file) is reported in Warnings.
TariffImportResult ImportTariffs(const QByteArray &json, TariffTable &table,
                                 int &lastTariffIdNumber);
