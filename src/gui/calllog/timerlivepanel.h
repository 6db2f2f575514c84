#pragma once

#include <QPoint>
#include <QWidget>

#include <array>

struct DataReadoutTexts;
struct DisplayTexts;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The upper half of the Internet Timer: the provider with its connection
// chooser arrow, Connect and Disconnect, the live readouts of the session and
// the "Connection status summary" list shown while dialling.
class TimerLivePanel : public QWidget
{
    Q_OBJECT

public:
    explicit TimerLivePanel(QWidget *parent = nullptr);

    // Copies the display's texts to the readouts.
    void ShowTexts(const DisplayTexts &display);
    // The data volume readouts.
    void ShowData(const DataReadoutTexts &data);

    void SetConnectCaptions(const QString &connect, const QString &disconnect);
    void SetConnectButtons(bool online, bool arrowVisible);
    void HideConnectControls();
    void SetConnectEnabled(bool enabled);
    void SetArrowEnabled(bool enabled);
    QWidget *DialUpArrow() const;

    void ClearStatusList();
    void AppendStatus(const QString &text);
    // The list keeps its room while hidden, so dialling moves no readout.
    void ShowStatusList();
    void HideStatusList();

Q_SIGNALS:
    void ConnectRequested();
    void DisconnectRequested();
    void DialUpArrowPressed(QPoint globalPosition);

private:
    QLabel *m_providerName = nullptr;
    QToolButton *m_dialUpArrow = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_disconnect = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_tariff = nullptr;
    QLabel *m_rate = nullptr;
    std::array<QLabel *, 4> m_times{};
    std::array<QLabel *, 4> m_costs{};
    QLabel *m_dataToday = nullptr;
    QLabel *m_dataPeriod = nullptr;
    QLabel *m_allowanceLeft = nullptr;
    QStackedWidget *m_statusRoom = nullptr;
    QListWidget *m_statusList = nullptr;
};
