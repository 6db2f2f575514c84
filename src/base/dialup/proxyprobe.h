#pragma once

#include <QElapsedTimer>

#include <atomic>
#include <memory>

// Whether the system's proxy settings send web traffic through a proxy.
// The system's answer can take a while (it may read a proxy auto-config
// script), so it is asked on a worker thread and the last answer is kept;
// Answer() never waits. A new question is asked when the last answer is
// older than `maxAgeMs`.
class ProxyProbe
{
public:
    explicit ProxyProbe(int maxAgeMs = 10000);

    // The last answer (false until the first one arrived); asks again in the
    // background when that answer is old.
    bool Answer();

private:
    struct Shared
    {
        std::atomic<int> Result{-1}; // -1 unknown, 0 direct, 1 proxy
        std::atomic<bool> Busy{false};
    };

    void Ask();

    std::shared_ptr<Shared> m_shared;
    QElapsedTimer m_sinceAsked;
    int m_maxAgeMs;
};
