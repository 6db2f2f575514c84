#pragma once

#include "gui/editors/editorpanel.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <array>
#include <functional>

class DialUpService;
class Prompter;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class Workspace;

// What the settings window works with. The main window passes its own.
struct SettingsServices
{
    Workspace &Work;
    Prompter &Prompts;
    // Shows a help topic (the window's help button).
    std::function<void(const QString &topic)> ShowHelp;
    // Whether a connection is active: no Add or Edit then, and the tariff
    // buttons are offered only while none is.
    std::function<bool()> SessionActive;
    // Null when there is no dial-up service; the provider editor then hides
    // "Dailup Connection Properties".
    DialUpService *DialUp = nullptr;
    // Runs after the general preferences were saved (refresh the displays,
    // switch the tool tips).
    std::function<void()> SettingsApplied;
    // Editors of further sections by SectionKind (2 alarms, 5 users, 9 own
    // details); a given factory for 1, 3 or 4 replaces the built-in editor.
    // A section without an editor shows an empty panel and offers no buttons.
    QHash<int, EditorFactory> Editors;
};

// The settings window: the tree of sections and records on the left, the
// editor of the selected item on the right, and one row of buttons that
// drives whichever editor is shown.
class TSettings : public QDialog
{
    Q_OBJECT

public:
    // Section kinds.
    enum
    {
        NoSection = -1,
        GeneralSection = 1,
        AlarmsSection = 2,
        ProvidersSection = 3,
        TariffsSection = 4,
        UsersSection = 5,
        OwnDetailsSection = 9
    };

    // `startSection` as the main window's commands give it: 0 general
    // preferences, 2 alarms, 3 providers, 4 tariffs, 5 users (either kind).
    TSettings(SettingsServices services, int startSection, QWidget *parent = nullptr);
    ~TSettings() override;

    void BuildSettingsTree();

    int SectionKind() const { return m_sectionKind; }
    bool EditInProgress() const { return m_editInProgress; }
    QString Heading() const;
    // The three explanatory texts shown for a section node.
    QStringList ExplanatoryTexts() const;

    QTreeWidget *Tree() const { return m_tree; }
    QTreeWidgetItem *StartNode() const { return m_startNode; }
    // The node with this id, or null.
    QTreeWidgetItem *FindNode(int id) const;
    static int NodeId(const QTreeWidgetItem *node);
    static bool NodeMayDelete(const QTreeWidgetItem *node);
    // Selects a node as a click does.
    void SelectNode(QTreeWidgetItem *node);

    QPushButton *AddButton() const { return m_add; }
    QPushButton *EditButton() const { return m_edit; }
    QPushButton *DeleteButton() const { return m_delete; }
    QPushButton *SaveButton() const { return m_save; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *CloseButton() const { return m_close; }
    QPushButton *HelpButton() const { return m_help; }

    // The editor of a section kind, or null when it was not made yet.
    EditorPanel *Editor(int sectionKind) const;
    // The editor in front, or null when the section texts are shown.
    EditorPanel *ShownEditor() const;

    void ButtonNewClick();
    void ButtonEditClick();
    void ButtonSaveClick();
    void ButtonCancelClick();
    void ButtonDeleteClick();

public Q_SLOTS:
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildWindow();
    void vstChange(QTreeWidgetItem *node);
    void ApplyButtonRules(const QTreeWidgetItem *node);
    void SetEditState(bool editing);
    EditorPanel *ShowEditor(int sectionKind);
    bool HasEditor(int sectionKind) const;
    bool SessionActive() const;
    bool MayClose();
    void RebuildAndReselect();
    void StoreSize();

    SettingsServices m_services;
    int m_startSection = 0;
    int m_sectionKind = NoSection;
    bool m_editInProgress = false;
    bool m_firstShow = true;

    QTreeWidget *m_tree = nullptr;
    QTreeWidgetItem *m_startNode = nullptr;
    QLabel *m_heading = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_textsPage = nullptr;
    std::array<QLabel *, 3> m_texts{};
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_help = nullptr;
    QHash<int, QPointer<EditorPanel>> m_editors;
};

// Opens the settings window modally at a section (see TSettings) and returns
// when it was closed.
void OpenSettingsWindow(const SettingsServices &services, int section, QWidget *parent);
