#pragma once

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;

// "Importance": the folder's picture and its importance percentage.
class TFolderImportance : public QDialog
{
    Q_OBJECT

public:
    TFolderImportance(int icon, QWidget *parent = nullptr);
    int Icon() const;
    // The typed number (0 when the field holds none).
    qint64 Importance() const;

private:
    QButtonGroup *m_cells;
    QLineEdit *m_importance;
};

// The marker-icon chooser: 16 x 8 cells.
class TIconsForm : public QDialog
{
    Q_OBJECT

public:
    TIconsForm(const QString &bookmarkName, int marker, QWidget *parent = nullptr);
    int Marker() const;

private:
    QButtonGroup *m_cells;
};

// "Tollbeam Password required": asks for the HotWeb password, or, when
// setting it, for the new one twice.
class TPasswordForm : public QDialog
{
    Q_OBJECT

public:
    TPasswordForm(bool setting, QWidget *parent = nullptr);
    QString Password() const;

    void accept() override;

private:
    bool m_setting;
    QLabel *m_heading;
    QLineEdit *m_first;
    QLineEdit *m_second;
};
