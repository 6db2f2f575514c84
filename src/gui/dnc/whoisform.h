#pragma once

#include "base/dnc/dnclookup.h"
#include "base/dnc/whoisservers.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class DncGridModel;
class Prompter;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class DomainList;
class Workspace;

// What the domain checker window works with. Work and Prompts are required;
// the functions may be left empty.
struct WhoisContext
{
    Workspace &Work;
    DomainList &Domains;
    Prompter &Prompts;
    // The main window's busy animation.
    std::function<void()> StartBusy = {};
    std::function<void()> StopBusy = {};
    enum FileKind
    {
        OpenList,
        SaveList,
        SaveReport,
    };
    // Asks for a file; an empty result cancels. Empty uses the file dialogs.
    std::function<QString(FileKind kind, const QString &suggested)> ChooseFile = {};
};

// The Domain Name Checker: the grid of the workspace's 498-row domain list
// with its caption bar and buttons above, the whois details of the chosen
// cell below. Lookups go on event by event; while one runs the window keeps
// answering, every command but Stop and Exit is ignored, and Stop takes
// effect at once.
class TWhoisForm : public QWidget
{
    Q_OBJECT

public:
    explicit TWhoisForm(WhoisContext context, QWidget *parent = nullptr);
    ~TWhoisForm() override;

    bool Busy() const;

    // The commands, also reached from the main window's menus and toolbar.
    void Add();
    void Edit();
    void SelectAll();
    void UnselectAll();
    void InvertSelection();
    void CheckTicked();
    void CheckAll();
    void StopLookup();
    void SortByName();
    void DeleteTicked();
    void DeleteAll();
    void NewList();
    void OpenList();
    void Save();
    void SaveAs();
    void ExportSelected();
    void ExportAvailable();

Q_SIGNALS:
    void BusyChanged(bool busy);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    QAction *MakeAction(const QString &caption, const char *name, void (TWhoisForm::*slot)(),
                        const QString &hint = {});
    void SetBusy(bool on);
    void RunLookup(bool allNamed);
    void ShowDetails(const QModelIndex &index);
    void CurrentChanged(const QModelIndex &current);
    void PlaceCustomBox();
    void SetCaptionText(const QString &text);
    bool WriteTo(const QString &path);
    void Export(bool availableOnly);
    QString Choose(WhoisContext::FileKind kind, const QString &suggested);
    void Refresh();

    WhoisContext m_context;
    DomainList &m_list;
    QStringList m_serverProblems; // lines of the servers' file left out, until told
    WhoisServers m_servers;
    DncLookup m_lookup;
    DncGridModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QTextEdit *m_details = nullptr;
    QLabel *m_caption = nullptr;
    QLineEdit *m_customTld = nullptr;
    QCheckBox *m_referral = nullptr;
    QPushButton *m_add = nullptr, *m_edit = nullptr, *m_deleteAll = nullptr,
                *m_saveResults = nullptr, *m_deleteTicked = nullptr, *m_selectAll = nullptr,
                *m_unselectAll = nullptr, *m_checkTicked = nullptr, *m_checkAll = nullptr;
    QList<QAction *> m_busyOff; // disabled while a lookup runs
    QAction *m_stop = nullptr;
    bool m_closeAfterStop = false;
};

// Creates the checker window; the main window hosts it.
TWhoisForm *CreateWhoisForm(WhoisContext context, QWidget *parent);
