/*
 * A push button that toggles a popup frame holding a list widget, where each item carries an int
 * value under Qt::UserRole. Opening first asks the group to close its other lists, then sizes the
 * popup to at most 12 rows and places it under the button within the screen's free area. A click
 * or activation on an item goes through ChooseItem, which hides the popup before emitting
 * ItemChosen. The group holds QPointers, so menus that have been destroyed are skipped.
 */
#include "gui/widgets/dropdownmenu.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int ValueRole = Qt::UserRole;
constexpr int MaxVisibleItems = 12;
} // namespace

DropDownMenu::DropDownMenu(int listWidth, QWidget *parent)
    : QPushButton(parent), m_listWidth(listWidth)
{
    setObjectName(QStringLiteral("DropDownMenu"));
    setFocusPolicy(Qt::StrongFocus);

    // As a child of the button, the popup is destroyed together with it. The Qt::Popup flag makes
    // it close when the user clicks outside it.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("DropDownList"));
    m_popup->setFrameShape(QFrame::Box);
    // The click that closes the list by landing on the button must not open it again.
    m_popup->setAttribute(Qt::WA_NoMouseReplay);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_list = new QListWidget(m_popup);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list);

    // Each click on the button toggles the list.
    connect(this, &QPushButton::clicked, this, [this] {
        if (IsListOpen())
            CloseList();
        else
            OpenList();
    });
    // A mouse click and a keyboard activation both lead to the same choice.
    connect(m_list, &QListWidget::itemClicked, this, &DropDownMenu::ItemActivated);
    connect(m_list, &QListWidget::itemActivated, this, &DropDownMenu::ItemActivated);
}

DropDownMenu::~DropDownMenu() = default;

void DropDownMenu::AddItem(const QString &text, int value)
{
    auto *item = new QListWidgetItem(text, m_list);
    item->setData(ValueRole, value);
}

void DropDownMenu::ClearItems()
{
    m_list->clear();
}

int DropDownMenu::ItemCount() const
{
    return m_list->count();
}

QString DropDownMenu::ItemText(int index) const
{
    const QListWidgetItem *item = m_list->item(index);
    return item ? item->text() : QString();
}

int DropDownMenu::ItemValue(int index) const
{
    const QListWidgetItem *item = m_list->item(index);
    // An index with no item gives the value 0, just as ItemText gives an empty string.
    return item ? item->data(ValueRole).toInt() : 0;
}

void DropDownMenu::SetGroup(DropDownGroup *group)
{
    m_group = group;
    if (group)
        group->Add(this);
}

void DropDownMenu::OpenList()
{
    // A disabled menu or an empty list never opens.
    if (!isEnabled() || m_list->count() == 0)
        return;
    if (m_group)
        m_group->CloseAllExcept(this);
    // The row height is at least the font height plus 2, even when the list reports a smaller
    // height for row 0.
    const int rowHeight = qMax(m_list->sizeHintForRow(0), fontMetrics().height() + 2);
    const int rows = qMin(m_list->count(), MaxVisibleItems);
    QPoint below = mapToGlobal(QPoint(0, height()));
    // For example, 20 items of 18 px with a frame width of 0 give 12*18+0+2 = 218 px, the 2 being
    // the layout's 1-pixel margins.
    QSize size(m_listWidth, rows * rowHeight + 2 * m_list->frameWidth() + 2);
    // Keep the list on the screen that shows the button.
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Too far right: the list is shifted so it ends at the screen's right edge, but never past
        // its left edge.
        if (below.x() + size.width() > area.right())
            below.setX(qMax(area.left(), area.right() - size.width()));
        // Too low: the list goes above the button instead, with its bottom at the button's top.
        if (below.y() + size.height() > area.bottom())
            below.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
    }
    m_popup->setGeometry(QRect(below, size));
    m_popup->show();
    m_list->setFocus();
}

void DropDownMenu::CloseList()
{
    m_popup->hide();
}

bool DropDownMenu::IsListOpen() const
{
    return m_popup->isVisible();
}

QWidget *DropDownMenu::ListWindow() const
{
    return m_popup;
}

void DropDownMenu::ChooseItem(int index)
{
    // An index out of range is ignored and emits nothing.
    if (index < 0 || index >= m_list->count())
        return;
    // The list is hidden before the signal, so handlers already see it closed.
    CloseList();
    Q_EMIT ItemChosen(index, ItemValue(index), ItemText(index));
}

void DropDownMenu::ItemActivated(QListWidgetItem *item)
{
    ChooseItem(m_list->row(item));
}

void DropDownGroup::Add(DropDownMenu *menu)
{
    // Adding a menu that is already in the group does nothing.
    if (!m_menus.contains(menu))
        m_menus.append(menu);
}

void DropDownGroup::CloseAllExcept(const DropDownMenu *menu)
{
    for (const QPointer<DropDownMenu> &m : std::as_const(m_menus)) {
        // Entries whose menu has been destroyed are null and are skipped.
        if (m && m != menu)
            m->CloseList();
    }
}
