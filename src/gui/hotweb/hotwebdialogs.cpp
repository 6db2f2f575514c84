/*
 * Three small modal dialogs for the bookmark manager: a folder icon and importance chooser, a 16
 * by 8 marker icon chooser and a password prompt. The icon choosers place checkable tool buttons
 * in a QButtonGroup whose ids are the icon numbers, so the checked id is what the caller reads
 * after the dialog is accepted. Each dialog ends with the same OK and Cancel box, wired to accept
 * and reject.
 */
#include "gui/hotweb/hotwebdialogs.h"

#include "base/hotweb/hotwebcollection.h"
#include "gui/hotweb/hotwebicons.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *Cell(const QIcon &icon, const QString &name, QWidget *parent)
{
    auto *cell = new QToolButton(parent);
    cell->setObjectName(name);
    cell->setIcon(icon);
    // Checkable buttons in a QButtonGroup, exclusive by default, act as one choice: checking a
    // cell unchecks the rest, and the checked one cannot be unchecked by clicking it.
    cell->setCheckable(true);
    cell->setAutoRaise(true);
    cell->setFixedSize(22, 22);
    // The chosen cell is drawn on blue.
    cell->setStyleSheet(QStringLiteral("QToolButton:checked { background: #3060d0; }"));
    return cell;
}

QDialogButtonBox *OkCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->addButton(QObject::tr("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("OK"));
    buttons->addButton(QObject::tr("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

TFolderImportance::TFolderImportance(int icon, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFolderImportance"));
    setWindowTitle(tr("Importance"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Choose an appropriate colour icon for this folder"), this));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Folders"), this));
    m_cells = new QButtonGroup(this);
    for (int i = 0; i < FolderIconCount; ++i) {
        QToolButton *cell =
            Cell(FolderImage(i, false), QStringLiteral("FolderIconCell%1").arg(i), this);
        m_cells->addButton(cell, i);
        row->addWidget(cell);
    }
    // Brings any stored number into range, negatives included: with a count of N, -1 becomes N-1
    // and N becomes 0, so a cell is always checked.
    const int chosen = ((icon % FolderIconCount) + FolderIconCount) % FolderIconCount;
    m_cells->button(chosen)->setChecked(true);
    layout->addLayout(row);
    auto *importance = new QHBoxLayout;
    importance->addWidget(new QLabel(tr("Importance percentage of this folder"), this));
    m_importance = new QLineEdit(QStringLiteral("50"), this);
    m_importance->setObjectName(QStringLiteral("ImportanceValue"));
    // An optional minus and at most nine digits, so the value always fits; an empty field or a
    // lone "-" also passes.
    m_importance->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), m_importance));
    importance->addWidget(m_importance);
    layout->addLayout(importance);
    layout->addWidget(OkCancel(this));
}

int TFolderImportance::Icon() const
{
    // checkedId is -1 when no cell is checked; 0 is returned then.
    return m_cells->checkedId() < 0 ? 0 : m_cells->checkedId();
}

qint64 TFolderImportance::Importance() const
{
    // toLongLong gives 0 for text it cannot read, such as "" or "-".
    return m_importance->text().toLongLong();
}

TIconsForm::TIconsForm(const QString &bookmarkName, int marker, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TIconsForm"));
    setWindowTitle(tr("Marker icon"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(bookmarkName, this);
    heading->setObjectName(QStringLiteral("IconsHeading"));
    layout->addWidget(heading);
    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    m_cells = new QButtonGroup(this);
    for (int rowIndex = 0; rowIndex < 8; ++rowIndex) {
        for (int column = 0; column < 16; ++column) {
            // Cells are numbered row by row: row 2, column 5 is 2*16+5 = 37.
            const int n = rowIndex * 16 + column;
            QToolButton *cell = Cell(MarkerImage(n), QStringLiteral("MarkerCell%1").arg(n), this);
            m_cells->addButton(cell, n);
            grid->addWidget(cell, rowIndex, column);
        }
    }
    // Negative markers become 0 and larger ones wrap into the 128 cells: 130 gives ((130/16)%8)*16
    // + 130%16 = 0*16 + 2 = 2.
    const int m = qMax(0, marker);
    m_cells->button(((m / 16) % 8) * 16 + m % 16)->setChecked(true);
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this));
}

int TIconsForm::Marker() const
{
    // Always 0 to 127, because the constructor checks a cell and the exclusive group keeps one
    // checked.
    return m_cells->checkedId();
}

TPasswordForm::TPasswordForm(bool setting, QWidget *parent) : QDialog(parent), m_setting(setting)
{
    setObjectName(QStringLiteral("TPasswordForm"));
    setWindowTitle(tr("Tollbeam Password required"));
    auto *layout = new QVBoxLayout(this);
    m_heading = new QLabel(tr("Please enter the required password to access this area."), this);
    m_heading->setObjectName(QStringLiteral("PasswordHeading"));
    layout->addWidget(m_heading);
    const auto field = [this, layout](const QString &label, const char *name) {
        layout->addWidget(new QLabel(label, this));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEchoMode(QLineEdit::Password);
        layout->addWidget(edit);
        return edit;
    };
    m_first = field(tr("Enter the password"), "Password1");
    // Only the setting form has a second field; m_second stays null otherwise, and accept reads it
    // only when m_setting is true.
    m_second = setting ? field(tr("Re-enter the password"), "Password2") : nullptr;
    layout->addWidget(OkCancel(this));
}

QString TPasswordForm::Password() const
{
    return m_first->text();
}

void TPasswordForm::accept()
{
    // The dialog stays open, its heading turned into the warning, until both entries match; the
    // plain prompt never compares.
    if (m_setting && m_first->text() != m_second->text()) {
        m_heading->setText(tr("Both password MUST be the same."));
        return;
    }
    QDialog::accept();
}
