#pragma once

#include <QString>

#include <array>
#include <cstdint>

// One row of the ping or trace results: a reply (Hop >= 1) or a message row
// (Hop 0, the text in ReplyHostName).
struct EchoResultRow
{
    int32_t Hop = 0;
    QString Address;       // replying address in its usual text form
    QString ReplyHostName; // at most MaxHostNameLength characters
    int32_t RoundTrip = 0; // milliseconds
    // A hop whose request timed out (a trace that goes on past it).
    bool Silent = false;
};

inline constexpr int EchoResultCapacity = 256;
// Rows past this many are dropped; the run goes on.
inline constexpr int EchoResultFillLimit = 245;
inline constexpr int MaxHostNameLength = 255;

// The results of the last ping or trace, kept for the whole run.
struct EchoResultTable
{
    std::array<EchoResultRow, EchoResultCapacity> Rows;
    uint16_t Count = 0;
};
