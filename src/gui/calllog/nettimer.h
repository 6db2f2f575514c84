#pragma once

#include "base/calllog/calllogview.h"
#include "gui/calllog/reportoutput.h"
#include "gui/core/dynamess.h" // HelpTopicFunction

#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class CallLogModel;
class ClickLabel;
class Prompter;
class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeView;
class TimerLivePanel;
class Workspace;

// What the Internet Timer window works with. Work and Prompts are required;
// every function may be left empty.
struct NetTimerContext
{
    Workspace &Work;
    Prompter &Prompts;
    // Shows a help topic (the entry editor's help button).
    HelpTopicFunction ShowHelp = {};
    // True while a connection is online; the provider and user totals are
    // rebuilt from the log only while it is false. Empty: offline.
    std::function<bool()> IsOnline = {};
    // The printer the report goes to; empty uses the default printer. A null
    // result means there is no printer: the report is saved as PDF.
    std::function<std::unique_ptr<QPrinter>()> MakePrinter = {};
    // Asks for the export file; an empty result cancels. Empty uses the
    // "Save log to" dialog.
    std::function<QString(QWidget *parent)> ChooseExportFile = {};
    // Shows the pages before printing; empty uses the print preview window.
    std::function<PrintResult(QPrinter &, const QStringList &lines, QWidget *parent)> Preview = {};
    // Asks where to save the PDF when there is no printer; an empty result
    // cancels. Empty uses a file dialog.
    std::function<QString(QWidget *parent)> ChoosePdfFile = {};
};

// The Internet Timer tool window. The upper half shows the live session
// texts of the workspace's display, the provider with its connection chooser
// arrow, Connect and Disconnect and the dialling status list; the lower half
// is the call-log view: filters, the list, six total panels, the progress
// gauge and the commands Edit entry, Delete, Delete all, Print and Export.
class TfNetTimer : public QWidget
{
    Q_OBJECT

public:
    explicit TfNetTimer(NetTimerContext context, QWidget *parent = nullptr);
    ~TfNetTimer() override;

    CallLogView &View() { return m_view; }

    // The live panel: the Connect and Disconnect buttons ("Connect" /
    // "Disconnect", or "Start Timer" / "Stop Timer" without dial-up), the
    // connection chooser arrow and the dialling status list.
    TimerLivePanel &Live() { return *m_live; }

    // Writes the report to the printer (through its preview, or as PDF
    // when there is no printer) or to `fileName`; says where a file went and
    // shows the report's warning on any failure. True when it was written.
    bool WriteLogReport(bool toPrinter, const QString &fileName);

    // The filter commands, as the drop-downs and calendars run them.
    void ChooseProvider(const FilterChoice &choice);
    void ChooseUser(const FilterChoice &choice);
    void PickStartDate(QDate date);
    void PickEndDate(QDate date);
    // A click on a column header.
    void HeaderClicked(int column);
    // A click on a total panel or its icon.
    void ToggleTotal(int slot);

    // Whether Edit entry, Delete and Delete all show (the call-log right) and
    // are enabled (a row is selected).
    bool EditCommandsVisible() const;
    bool EditCommandsEnabled() const;

public Q_SLOTS:
    // Rebuilds the list and the totals (and, while offline, the provider and
    // user totals from the log).
    void RefreshLogView();
    // Copies the workspace's display texts to the live panel.
    void RefreshLiveTexts();

    // The Timer menu commands.
    void ExportLog();
    void PrintLog();
    void DeleteAll();
    void DeleteSelected();
    void EditEntry();

    // The drop-downs and calendars of the filter panels.
    void OpenProviderList();
    void OpenUserList();
    void OpenStartCalendar();
    void OpenEndCalendar();

Q_SIGNALS:
    void ConnectRequested();
    void DisconnectRequested();
    // The connection chooser arrow was pressed; the global position of its
    // top-left corner.
    void DialUpArrowPressed(QPoint globalPosition);
    // The state of the Timer menu's Edit entry, Delete and Delete all.
    void EditCommandsChanged(bool visible, bool enabled);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool PrintReport(const QStringList &lines);
    QWidget *BuildLogPanel();
    void ApplyLayout();
    void StoreLayout();
    void FitColumns();
    void ShowRange();
    void UpdateTotalPanels();
    void UpdateEditCommands();
    void SetHint(QWidget *widget, const QString &text);
    void ShowGauge(int maximum);
    void HideGauge();
    // Moves the gauge; `paint` shows the move at once (long steps only).
    void GaugeAt(int position, bool paint);
    void OpenCalendar(QWidget *panel, bool start);
    QList<int> SelectedRows() const;

    NetTimerContext m_ctx;
    CallLogView m_view;
    CallLogModel *m_model = nullptr;
    bool m_showHints = true;
    bool m_layoutStored = false;
    bool m_editVisible = false;
    bool m_editEnabled = false;

    TimerLivePanel *m_live = nullptr;

    // Call-log view.
    ClickLabel *m_providerPanel = nullptr;
    ClickLabel *m_userPanel = nullptr;
    QToolButton *m_userArrow = nullptr;
    ClickLabel *m_startPanel = nullptr;
    ClickLabel *m_endPanel = nullptr;
    QTreeView *m_list = nullptr;
    std::array<ClickLabel *, 9> m_totalPanels{}; // by slot; null for 4 and 5
    std::array<int, 9> m_totalTags{};
    QLabel *m_received = nullptr; // the shown entries' data volume
    QLabel *m_sent = nullptr;
    std::array<bool, CallLogView::ColumnCount> m_fitColumn{};
    QProgressBar *m_gauge = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_deleteAllButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_exportButton = nullptr;
};

// The factory the main window registers for the Internet Timer tool.
TfNetTimer *CreateNetTimer(const NetTimerContext &context, QWidget *parent);
