#pragma once

#include "base/core/prompter.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

// Shows a help topic; the message dialog's help button calls it.
using HelpTopicFunction = std::function<void(const QString &topic)>;

// The program's message dialog: a white header with a picture and a large
// label naming the kind, the word-wrapped message, an optional "do not show
// again" box, and a bottom band with the help button and the answer buttons.
class TDynaMess : public QDialog
{
    Q_OBJECT
public:
    // The button sets.
    enum Variant
    {
        VariantYesNo,
        VariantYesNoOptOut,
        VariantYesNoCancel,
        VariantNotice
    };

    // The topic shown when the caller gave none.
    static QString DefaultHelpTopic() { return QStringLiteral("Welcome.htm"); }

    explicit TDynaMess(HelpTopicFunction help = {}, QWidget *parent = nullptr);

    // Fills the dialog for one message. kind is a Prompter::Kind; any other
    // value keeps the neutral caption and shows no picture.
    void Prepare(Variant variant, int kind, const QString &text, const QString &helpTopic = {},
                 bool optOutTicked = false);

    // Shows the dialog modally and returns the answer: Prompter::Yes or No
    // (plus Prompter::OptOutOffset when the box is shown and ticked), or
    // Prompter::Cancel for "Cancel" and "OK".
    int Run();

    // The answer Escape or closing the window gives in the current variant.
    int EscapeResult() const;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void AnswerYes();
    void AnswerNo();
    void AnswerCancel();
    int OptOutBonus() const;
    void ShowHelp();
    void ApplyKind(int kind);
    void ArrangeButtons();
    void LayOut();

    HelpTopicFunction m_help;
    QString m_helpTopic;
    Variant m_variant = VariantYesNo;

    QWidget *m_header = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_largeLabel = nullptr;
    QLabel *m_message = nullptr;
    QCheckBox *m_optOut = nullptr;
    QWidget *m_band = nullptr;
    QPushButton *m_helpButton = nullptr;
    QPushButton *m_yes = nullptr;
    QPushButton *m_no = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The Prompter of the desktop program: each question shows its own TDynaMess
// over the given parent window.
class DialogPrompter final : public Prompter
{
public:
    explicit DialogPrompter(QWidget *parent = nullptr, HelpTopicFunction help = {});

    void SetParent(QWidget *parent) { m_parent = parent; }
    void SetHelpFunction(HelpTopicFunction help) { m_help = std::move(help); }

    int AskYesNo(int kind, const QString &text, const QString &helpTopic = {}) override;
    int AskYesNoOptOut(bool ticked, int kind, const QString &text,
                       const QString &helpTopic = {}) override;
    int AskYesNoCancel(int kind, const QString &text, const QString &helpTopic = {}) override;
    int ShowNotice(int kind, const QString &text, const QString &helpTopic = {}) override;

private:
    int Show(TDynaMess::Variant variant, bool ticked, int kind, const QString &text,
             const QString &helpTopic);

    QPointer<QWidget> m_parent;
    HelpTopicFunction m_help;
};
