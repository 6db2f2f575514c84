#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QBoxLayout;
class QToolBar;
class QToolButton;
class QWidget;

// Where the tool bars of a window sit: a panel with a first row and a second
// row (both layouts of the panel itself, so a bar changes rows without
// changing its parent), each row `RowHeight` pixels high.
struct ToolbarRows
{
    QWidget *Panel = nullptr;
    QBoxLayout *First = nullptr;
    QBoxLayout *Second = nullptr;
    int RowHeight = 0;
};

// Keeps the tool bars whole: the captions of the bars show beside their
// icons while the first row has room for them, and give way to the icons
// alone (the captions stay in the tooltips) when it has not. When even the
// icons do not fit, the `wrapping` bars (some of the flexible ones) move to
// the second row, so no button is ever folded out of sight.
class ToolbarFit : public QObject
{
    Q_OBJECT

public:
    // `flexible` lose their captions first; the captioned buttons of `fixed`
    // lose theirs only when that is not enough.
    ToolbarFit(ToolbarRows rows, QList<QToolBar *> flexible, QList<QToolBar *> fixed,
               QList<QToolBar *> wrapping);

    // Chooses rows and captions for the panel's width as it is now.
    void Refit();
    // The number of rows in use (1 or 2).
    int RowsInUse() const { return m_rowsInUse; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Captions or icons for the bars on the first row; true when they fit.
    bool FitFirstRow(const QList<QToolBar *> &flexible);
    void Unwrap();
    void Wrap();

    ToolbarRows m_rows;
    QPointer<QWidget> m_panel;
    QList<QToolBar *> m_flexible;
    QList<QToolBar *> m_fixed;
    QList<QToolBar *> m_wrapping;
    QList<int> m_homeIndex;               // where each wrapping bar sits on the first row
    QList<QToolButton *> m_fixedCaptions; // captioned buttons of the fixed bars
    int m_rowsInUse = 1;
    bool m_refitting = false;
    bool m_refitPending = false;
};
