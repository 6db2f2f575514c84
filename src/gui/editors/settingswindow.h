#pragma once

#include "gui/editors/editorpanel.h"
#include "gui/editors/settingspages.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The settings window: the tree of sections and records on the left, the
// editor of the selected item on the right, and one row of buttons that
// drives whichever editor is shown.
class TSettings : public QDialog
{
    Q_OBJECT

public:
    // Opens at `startSection`; Users opens whichever users section the
    // signed-in user has.
    TSettings(SettingsServices services, SettingsSection startSection, QWidget *parent = nullptr);
    ~TSettings() override;

    void BuildSettingsTree();

    // The section of the selected node; none for the general preferences'
    // own node.
    std::optional<SettingsSection> SectionKind() const { return m_sectionKind; }
    bool EditInProgress() const { return m_editInProgress; }
    QString Heading() const;
    // The three explanatory texts shown for a section node.
    QStringList ExplanatoryTexts() const;

    // What a node stands for: its section, and the index of its record in
    // the section's table (the page of the general preferences, 0 for the
    // own details); -1 for the section's own node.
    static std::optional<SettingsSection> NodeSection(const QTreeWidgetItem *node);
    static int NodeIndex(const QTreeWidgetItem *node);
    static bool NodeMayDelete(const QTreeWidgetItem *node);
    // The node of a section (index -1) or of one of its records, or null.
    QTreeWidgetItem *FindNode(SettingsSection section, int index = -1) const;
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
    // The page of a section.
    const SettingsPage &Page(SettingsSection section) const;
    // The editor of a section, or null when it was not made yet.
    EditorPanel *Editor(std::optional<SettingsSection> section) const;
    EditorPanel *ShowEditor(SettingsSection section);
    bool HasEditor(std::optional<SettingsSection> section) const;
    bool SessionActive() const;
    bool MayClose();
    void RebuildAndReselect();
    void StoreSize();

    SettingsServices m_services;
    std::vector<SettingsPage> m_pages;
    SettingsSection m_startSection = SettingsSection::General;
    std::optional<SettingsSection> m_sectionKind;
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
    QHash<SettingsSection, QPointer<EditorPanel>> m_editors;
};

// Opens the settings window modally at a section (see TSettings) and returns
// when it was closed.
void OpenSettingsWindow(const SettingsServices &services, SettingsSection section, QWidget *parent);
