#pragma once

#include <QDate>
#include <QDateTime>

// Date-times are stored as a double counting days since 30 December 1899;
// the fraction is the time of day. Serials are in local time.

QDate SerialEpoch();

double DateToSerial(QDate date);
double DateTimeToSerial(const QDateTime &moment);

// The date part of a serial (negative serials count back from the epoch,
// their fraction still being the time of day). Invalid for NaN or absurd values.
QDate SerialToDate(double serial);
// The local date-time of a serial, to the millisecond.
QDateTime SerialToDateTime(double serial);

// Whole seconds of the day of a serial's time part, 0 .. 86399.
int SerialSecondsOfDay(double serial);
