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
    // The kinds of section in the tree; a section's records are of its kind.
    // Editors are registered by these numbers (SettingsServices::Editors).
    enum Section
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

    // The section of the selected node; none for the general preferences'
    // own node.
    Section SectionKind() const { return m_sectionKind; }
    bool EditInProgress() const { return m_editInProgress; }
    QString Heading() const;
    // The three explanatory texts shown for a section node.
    QStringList ExplanatoryTexts() const;

    // What a node stands for: its section, and the index of its record in
    // the section's table (the page of the general preferences, 0 for the
    // own details); -1 for the section's own node.
    static Section NodeSection(const QTreeWidgetItem *node);
    static int NodeIndex(const QTreeWidgetItem *node);
    static bool NodeMayDelete(const QTreeWidgetItem *node);
    // The node of a section (index -1) or of one of its records, or null.
    QTreeWidgetItem *FindNode(Section section, int index = -1) const;
    // Selects a node as a click does.
    void SelectNode(QTreeWidgetItem *node);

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
    // The editor of a section kind, or null when it was not made yet.
    EditorPanel *Editor(Section sectionKind) const;
    EditorPanel *ShowEditor(Section sectionKind);
    bool HasEditor(Section sectionKind) const;
    bool SessionActive() const;
    bool MayClose();
    void RebuildAndReselect();
    void StoreSize();

    SettingsServices m_services;
    Section m_startSection = GeneralSection;
    Section m_sectionKind = NoSection;
    bool m_editInProgress = false;
    // The heading shown before Add, until the new record is saved or cancelled.
    QString m_headingBeforeAdd;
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
    QHash<Section, QPointer<EditorPanel>> m_editors;
};

// Opens the settings window modally at a section (see TSettings) and returns
// when it was closed.
void OpenSettingsWindow(const SettingsServices &services, int section, QWidget *parent);
