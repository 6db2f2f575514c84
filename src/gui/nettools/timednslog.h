#pragma once

#include <QTextBrowser>

class QLabel;
class QMenu;

// The prompt over the time and name-server tools: white text on a dark bar.
QLabel *MakePromptBar(const QString &text, QWidget *parent);

// The read-only log of the time and name-server tools: headings in Verdana
// 12 points bold (RGB 128,128,192), lines in Verdana 8 points black, 10-pixel
// side margins, thin grey rules, and a right-click menu "Select all text" /
// "Copy to clipboard". Text is always taken as plain text, never as markup.
class TimeDnsLog : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TimeDnsLog(QWidget *parent = nullptr);

    void Clear();
    void AddHeading(const QString &text);
    void AddLine(const QString &text);
    // A horizontal rule one pixel thick in grey (RGB 128,128,128).
    void AddRule();

    // The log's menu (built once), for showing and for tests.
    QMenu *ContextMenu() const { return m_menu; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void Add(const QString &text, bool heading);

    QMenu *m_menu;
};
