#pragma once

#include <QStringList>
#include <QWidget>

class DnsLookup;
class DropDownMenu;
class Prompter;
class QComboBox;
class QLineEdit;
class QPushButton;
class TimeDnsLog;
struct DnsResult;

// The "NS Lookup" tool: asks the chosen name server for the chosen records
// of a domain and shows the answer in its log.
class TNSLookupForm : public QWidget
{
    Q_OBJECT

public:
    explicit TNSLookupForm(Prompter &prompts, QWidget *parent = nullptr);
    ~TNSLookupForm() override;

    static QStringList ExampleDomains();
    static QStringList ExampleServers();

    // For tests: a shorter wait than the real one.
    void SetTimeoutMs(int ms);

public Q_SLOTS:
    void Lookup();
    void CancelLookup();

Q_SIGNALS:
    void BusyChanged(bool busy);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Show(const DnsResult &result);
    void UpdateButtons();
    void SetWorking(bool working);

    Prompter &m_prompts;
    DnsLookup *m_lookup;
    QLineEdit *m_domain;
    DropDownMenu *m_domainDrop;
    QLineEdit *m_server;
    DropDownMenu *m_serverDrop;
    QComboBox *m_type;
    QPushButton *m_lookupButton;
    QPushButton *m_cancelButton;
    TimeDnsLog *m_log;
    bool m_working = false;
};
