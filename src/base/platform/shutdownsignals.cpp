#include "base/platform/shutdownsignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How long an insisting signal lets the orderly end go on (the session's
// entry and files being saved) before the process ends regardless.
constexpr unsigned GraceSeconds = 3;

int s_pipe[2] = {-1, -1};
std::atomic<int> s_first{0};
std::atomic<int> s_insisting{0};
struct sigaction s_previous[std::size(HandledSignals)];
struct sigaction s_previousAlarm;

extern "C" void OnGraceOver(int)
{
    _exit(128 + s_insisting.load());
}

extern "C" void OnShutdownSignal(int signalNumber)
{
    // Only async-signal-safe calls here.
    int first = 0;
    if (!s_first.compare_exchange_strong(first, signalNumber)) {
        // The orderly end is already under way. A hang-up beside another
        // signal is the same request (a desktop log-out sends both); someone
        // insisting gets the end once the files are saved, or after the grace.
        if (signalNumber == SIGHUP || first == SIGHUP)
            return;
        int none = 0;
        if (s_insisting.compare_exchange_strong(none, signalNumber))
            alarm(GraceSeconds);
        return;
    }
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &number, 1);
    errno = saved;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pipe) != 0)
        return;
    s_first = 0;
    s_insisting = 0;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::OnReadable);
    struct sigaction action = {};
    action.sa_handler = OnShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(HandledSignals); ++i)
        sigaction(HandledSignals[i], &action, &s_previous[i]);
    struct sigaction grace = {};
    grace.sa_handler = OnGraceOver;
    sigemptyset(&grace.sa_mask);
    sigaction(SIGALRM, &grace, &s_previousAlarm);
    m_installed = true;
}

ShutdownSignals::~ShutdownSignals()
{
    if (!m_installed)
        return;
    for (size_t i = 0; i < std::size(HandledSignals); ++i)
        sigaction(HandledSignals[i], &s_previous[i], nullptr);
    alarm(0);
    sigaction(SIGALRM, &s_previousAlarm, nullptr);
    delete m_notifier;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void ShutdownSignals::OnReadable()
{
    unsigned char number = 0;
    bool any = false;
    int first = 0;
    while (::read(s_pipe[0], &number, 1) == 1) {
        if (!any)
            first = number;
        any = true;
    }
    if (any)
        Q_EMIT Requested(first);
}
