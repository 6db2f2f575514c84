#pragma once

#include <QWidget>

#include <functional>

// One editor of the settings window: a borderless panel that shows a record
// (or the settings) and has two states, browsing and editing. The window's
// buttons call Add, Edit, Save, Cancel and Delete; the editor reports when it
// enters and leaves editing (EditingChanged), and the window switches its
// buttons and tree with it. Operations an editor does not offer do nothing.
class EditorPanel : public QWidget
{
    Q_OBJECT

public:
    // The design size of every editor panel.
    static constexpr int DesignWidth = 403;
    static constexpr int DesignHeight = 325;

    explicit EditorPanel(QWidget *parent = nullptr);

    // Shows the record at its table's current index.
    virtual void ShowRecord() {}
    // Turns to a page (the general preferences: 0, 1, 2).
    virtual void ShowPage(int page) { Q_UNUSED(page); }

    virtual void Add() {}
    virtual void Edit() {}
    // Validates and stores; a refused Save stays in editing.
    virtual void Save() {}
    virtual void Cancel() {}
    virtual void Delete() {}

    bool IsEditing() const { return m_editing; }

Q_SIGNALS:
    void EditingChanged(bool editing);

protected:
    // Enters or leaves editing and tells the window.
    void SetEditing(bool editing);
    // Read-only fields are shown greyed, editable ones as usual.
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_editing = false;
};

// Makes the editor of one section, as a child of `parent`.
using EditorFactory = std::function<EditorPanel *(QWidget *parent)>;
