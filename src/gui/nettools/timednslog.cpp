/*
 * The log adds each heading or line as its own text block at the end and marks every block it
 * writes with user state 1. Add reads that mark to choose between filling the first, still
 * unmarked block and starting a new one. As a result, a cleared log has no leading blank line and
 * a lone rule is never written over. Each addition moves the cursor to the end and scrolls to it.
 */
#include "gui/nettools/timednslog.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

TimeDnsLog::TimeDnsLog(QWidget *parent) : QTextBrowser(parent), m_menu(new QMenu(this))
{
    // Links are not followed, and no undo history is kept.
    setReadOnly(true);
    setOpenLinks(false);
    setUndoRedoEnabled(false);
    QAction *selectAll = m_menu->addAction(tr("Select all text"));
    selectAll->setObjectName(QStringLiteral("SelectAllText"));
    connect(selectAll, &QAction::triggered, this, &QTextEdit::selectAll);
    QAction *copy = m_menu->addAction(tr("Copy to clipboard"));
    copy->setObjectName(QStringLiteral("CopyToClipboard"));
    connect(copy, &QAction::triggered, this, &QTextEdit::copy);
    Clear();
}

void TimeDnsLog::Clear()
{
    // The side margins are set again after each clear; the constructor ends with Clear so that a
    // new log gets them too.
    clear();
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(10);
    frame.setRightMargin(10);
    document()->rootFrame()->setFrameFormat(frame);
}

void TimeDnsLog::AddHeading(const QString &text)
{
    Add(text, true);
}

void TimeDnsLog::AddLine(const QString &text)
{
    Add(text, false);
}

void TimeDnsLog::Add(const QString &text, bool heading)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Verdana")});
    format.setFontPointSize(heading ? 12 : 8);
    format.setFontWeight(heading ? QFont::Bold : QFont::Normal);
    format.setForeground(heading ? QColor(128, 128, 192) : QColor(Qt::black));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // After Clear the document is empty and its block unmarked, so the first text goes into that
    // block. A rule block holds no text and leaves the document empty too, but its mark makes the
    // next text start a new block below it.
    if (!document()->isEmpty() || cursor.block().userState() == 1)
        cursor.insertBlock(QTextBlockFormat(), format);
    else
        cursor.setBlockCharFormat(format);
    cursor.insertText(text, format);
    cursor.block().setUserState(1);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TimeDnsLog::AddRule()
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat rule;
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                     QTextLength(QTextLength::PercentageLength, 100));
    cursor.insertBlock(rule);
    cursor.block().setUserState(1);
}

void TimeDnsLog::contextMenuEvent(QContextMenuEvent *event)
{
    // Shows the one prebuilt menu in place of the browser's standard menu.
    m_menu->popup(event->globalPos());
}

QLabel *MakePromptBar(const QString &text, QWidget *parent)
{
    auto *prompt = new QLabel(text, parent);
    prompt->setObjectName(QStringLiteral("Prompt"));
    // Needed for the Window colour to be painted behind the label.
    prompt->setAutoFillBackground(true);
    QPalette dark = prompt->palette();
    dark.setColor(QPalette::Window, QColor(64, 64, 64));
    dark.setColor(QPalette::WindowText, Qt::white);
    prompt->setPalette(dark);
    prompt->setMargin(4);
    return prompt;
}
