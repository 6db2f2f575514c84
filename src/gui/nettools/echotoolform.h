#pragma once

#include "base/nettools/echoproberun.h"

#include <QWidget>

#include <functional>
#include <memory>

class Prompter;
class QLabel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class EchoResultModel;

// What a ping or trace window is given: the workspace's result table, the
// message dialog, the main window's busy animation and the probe to use.
struct EchoToolContext
{
    EchoResultTable &Results;
    Prompter &Prompts;
    std::function<void(bool busy)> SetBusy = {};
    // Makes the probe; the real ICMP probe when empty.
    std::function<std::unique_ptr<EchoProbe>()> MakeProbe = {};
    // The trace's "go on past routers that do not answer": its stored state
    // and where a change of it is kept.
    bool KeepGoing = false;
    std::function<void(bool keepGoing)> KeepGoingChanged = {};
};

// The window both tools share: the prompt line, the address, the number
// field (pings or packet size), the time-out, Begin and Cancel, and the
// results grid over the workspace's table. It only shows and forwards: the
// run is an EchoProbeRun.
class EchoToolForm : public QWidget
{
    Q_OBJECT

public:
    EchoToolForm(EchoRunKind kind, EchoToolContext context, QWidget *parent = nullptr);
    ~EchoToolForm() override;

    EchoRunKind Kind() const { return m_kind; }

    void Begin();
    void Cancel();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildWindow();
    void UpdateBeginButton();

    EchoRunKind m_kind;
    EchoToolContext m_context;
    std::unique_ptr<EchoProbe> m_probe;
    EchoProbeRun *m_run = nullptr;
    EchoResultModel *m_model = nullptr;
    QLabel *m_prompt = nullptr;
    QLineEdit *m_address = nullptr;
    QSpinBox *m_number = nullptr; // pings, or the trace's packet size
    QSpinBox *m_timeout = nullptr;
    QPushButton *m_begin = nullptr;
    QPushButton *m_cancel = nullptr;
    QCheckBox *m_keepGoing = nullptr; // the trace only
    QTableView *m_grid = nullptr;
};
