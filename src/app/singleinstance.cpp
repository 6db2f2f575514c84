#include "singleinstance.h"

#include "base/core/prompter.h"
#include "base/core/workspace.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

SingleInstance::SingleInstance(Workspace &work) : m_work(work), m_channel(work.Paths().DataDir)
{
    QObject::connect(&m_channel, &InstanceChannel::ShowRequested, &m_channel,
                     [this] { Surface(); });
}

bool SingleInstance::Claim(Prompter &prompter, int patienceMs)
{
    const QString folder = m_work.Paths().DataDir;
    QElapsedTimer waited;
    waited.start();
    int waitMs = 0;
    // The holder may be a copy still starting (its channel not open yet) or
    // a short tollbeam-cli command: ask, then wait a little, in turn.
    constexpr int StepMs = 250;
    while (!m_work.ClaimFolder(waitMs)) {
        waitMs = StepMs;
        if (!m_work.FolderLock().HeldElsewhere()) {
            // The lock cannot be made at all (a read-only folder): go on as
            // before; the saves report what fails.
            return true;
        }
        if (InstanceChannel::AskToShow(folder, patienceMs)) {
            m_exitStatus = 0;
            return false;
        }
        if (waited.elapsed() >= patienceMs) {
            const DataFolderLock::Holder holder = m_work.FolderLock().CurrentHolder();
            const QString program = holder.Program == u"tollbeam" || holder.Program.isEmpty()
                                        ? QObject::tr("Tollbeam")
                                        : holder.Program;
            prompter.ShowNotice(Prompter::Warning,
                                QObject::tr("The data folder %1 is in use by %2 (pid %3).")
                                    .arg(folder, program)
                                    .arg(holder.Pid));
            m_exitStatus = 2;
            return false;
        }
    }
    QString error;
    if (!m_channel.Listen(&error)) {
        // Later starts then wait and give up; this one works as usual.
        std::fprintf(stderr, "tollbeam: later starts cannot reach this one: %s\n",
                     qPrintable(error));
    }
    return true;
}

void SingleInstance::ShowOnRequest(QWidget &window)
{
    m_window = &window;
}

void SingleInstance::Surface()
{
    QWidget *target = m_window ? m_window.data() : QApplication::activeModalWidget();
    if (!target)
        return;
    if (target->isMinimized())
        target->showNormal();
    target->show();
    target->raise();
    target->activateWindow();
}
