#pragma once

#include <QFrame>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>

class DropDownGroup;
class QListWidget;
class QListWidgetItem;

// A combo-like drop-down menu: a button that opens a list of items directly
// below itself. Picking an item closes the list and reports the item; the
// button's own caption and value are set by its owner (an item's text and
// the caption shown for it often differ). Within one DropDownGroup only one
// list is open at a time.
class DropDownMenu : public QPushButton
{
    Q_OBJECT

public:
    explicit DropDownMenu(int listWidth, QWidget *parent = nullptr);
    ~DropDownMenu() override;

    void AddItem(const QString &text, int value);
    void ClearItems();
    int ItemCount() const;
    QString ItemText(int index) const;
    int ItemValue(int index) const;

    // The value the button stands for (the drop-down's "tag").
    int Value() const { return m_value; }
    void SetValue(int value) { m_value = value; }

    void SetGroup(DropDownGroup *group);
    int ListWidth() const { return m_listWidth; }

    // Opens the list below the button (closing the others of the group).
    void OpenList();
    void CloseList();
    bool IsListOpen() const;
    // The list window, for tests and styling.
    QWidget *ListWindow() const;
    QListWidget *List() const { return m_list; }

    // Picks an item as the user does: closes the list and emits ItemChosen.
    void ChooseItem(int index);

Q_SIGNALS:
    void ItemChosen(int index, int value, const QString &text);

private:
    void ItemActivated(QListWidgetItem *item);

    int m_listWidth;
    int m_value = 0;
    QFrame *m_popup = nullptr;
    QListWidget *m_list = nullptr;
    QPointer<DropDownGroup> m_group;
};

// The drop-down menus of one editor: opening one closes the others.
class DropDownGroup : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void Add(DropDownMenu *menu);
    void CloseAllExcept(const DropDownMenu *menu);
    const QList<QPointer<DropDownMenu>> &Menus() const { return m_menus; }

private:
    QList<QPointer<DropDownMenu>> m_menus;
};
