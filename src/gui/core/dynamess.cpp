/*
 * Implements the message dialog for questions and notices, and the Prompter that shows it. The
 * dialog's widgets sit at fixed pixel positions rather than in layouts. Prepare stores the variant
 * and the text, then ApplyKind sets the caption, heading colour and picture, ArrangeButtons places
 * the answer buttons, and LayOut sizes the dialog to fit the message. Answers are Prompter codes
 * returned through done(), with OptOutOffset added to Yes or No when the opt-out box is shown and
 * ticked. DialogPrompter creates one dialog per question and deletes it once the answer has been
 * read.
 */
#include "gui/core/dynamess.h"

#include "gui/widgets/colours.h"
#include "gui/widgets/icons.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

namespace {

// Design measures of the dialog, in pixels.
constexpr int ClientWidth = 393;
constexpr int ClientHeight = 216;
constexpr int HeaderHeight = 50;
constexpr int BandHeight = 37;
constexpr int MessageLeft = 18;
// The message starts 6 pixels below the header.
constexpr int MessageTop = HeaderHeight + 6;
constexpr int MessageWidth = 357;
constexpr int MessageHeight = 93;
constexpr int OptOutHeight = 20;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 23;
constexpr int HelpButtonSize = 24;
constexpr int HelpButtonLeft = 7;
constexpr int FirstButtonLeft = 129;
constexpr int SecondButtonLeft = 217;
// The answer slots are 88 pixels apart (80 wide plus an 8-pixel gap), and the third slot ends at
// 385, 8 pixels short of the client width.
constexpr int ThirdButtonLeft = 305;
constexpr int PictureSize = 32;
constexpr int BandShade = -9;
// A message longer than the design area makes the dialog taller, up to this.
constexpr int MaxExtraHeight = 400;

const QColor Navy(0x00, 0x00, 0x80);

} // namespace

TDynaMess::TDynaMess(HelpTopicFunction help, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_help(std::move(help))
{
    setObjectName(QStringLiteral("TDynaMess"));
    setWindowTitle(tr("TBM Message"));
    // Modal to its window only: the help stays usable beside it.
    setWindowModality(Qt::WindowModal);
    QFont base = font();
    // Setting the font on the dialog passes it on to every child label and button; the second
    // family is a fallback for the first.
    base.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    setFont(base);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("PanelHeader"));
    m_header->setAutoFillBackground(true);
    QPalette headerPalette = m_header->palette();
    headerPalette.setColor(QPalette::Window, Qt::white);
    headerPalette.setColor(QPalette::WindowText, Qt::black);
    m_header->setPalette(headerPalette);

    m_picture = new QLabel(m_header);
    m_picture->setObjectName(QStringLiteral("Picture"));
    // The picture is centred vertically in the header: (50 - 32) / 2 = 9.
    m_picture->setGeometry(12, (HeaderHeight - PictureSize) / 2, PictureSize, PictureSize);
    m_picture->hide();

    m_largeLabel = new QLabel(tr("Confirmation"), m_header);
    m_largeLabel->setObjectName(QStringLiteral("LargeLabel"));
    QFont large = base;
    large.setPixelSize(24);
    m_largeLabel->setFont(large);
    // The heading starts 10 pixels right of the picture's slot and keeps that place even when no
    // picture is shown.
    m_largeLabel->setGeometry(12 + PictureSize + 10, 0, ClientWidth - 70, HeaderHeight);
    m_largeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("MessageLabel"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text format means a message is never read as rich text markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_optOut = new QCheckBox(tr("Do not show this message again"), this);
    m_optOut->setObjectName(QStringLiteral("CheckBox1"));
    m_optOut->hide();

    m_band = new QWidget(this);
    m_band->setObjectName(QStringLiteral("PanelButtons"));
    m_band->setAutoFillBackground(true);
    QPalette bandPalette = m_band->palette();
    bandPalette.setColor(QPalette::Window,
                         ShadeColour(palette().color(QPalette::Button), BandShade));
    m_band->setPalette(bandPalette);

    m_helpButton = new QPushButton(m_band);
    m_helpButton->setObjectName(QStringLiteral("ButtonHelp"));
    m_helpButton->setIcon(TollbeamIcon(QStringLiteral("help"), QStringLiteral("help-contents")));
    m_helpButton->setToolTip(tr("Help"));
    m_helpButton->setAccessibleName(tr("Help"));
    // No button is auto-default. ArrangeButtons makes exactly one button the explicit default in
    // each variant.
    m_helpButton->setAutoDefault(false);
    m_helpButton->setGeometry(HelpButtonLeft, (BandHeight - HelpButtonSize) / 2, HelpButtonSize,
                              HelpButtonSize);

    auto makeButton = [this](const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption, m_band);
        button->setObjectName(name);
        button->setAutoDefault(false);
        // Only the size is set here; ArrangeButtons moves each button into its slot.
        button->resize(ButtonWidth, ButtonHeight);
        return button;
    };
    m_yes = makeButton(QStringLiteral("ButtonYes"), tr("&Yes"));
    m_no = makeButton(QStringLiteral("ButtonNo"), tr("&No"));
    m_cancel = makeButton(QStringLiteral("ButtonCancel"), tr("&Cancel"));

    connect(m_yes, &QPushButton::clicked, this, &TDynaMess::AnswerYes);
    connect(m_no, &QPushButton::clicked, this, &TDynaMess::AnswerNo);
    connect(m_cancel, &QPushButton::clicked, this, &TDynaMess::AnswerCancel);
    connect(m_helpButton, &QPushButton::clicked, this, &TDynaMess::ShowHelp);
    // The standard help key opens the same help as the button.
    auto *helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, &TDynaMess::ShowHelp);

    // Until Prepare is called, the dialog shows the neutral look with the YesNo variant.
    ApplyKind(-1);
    ArrangeButtons();
    LayOut();
}

void TDynaMess::Prepare(Variant variant, int kind, const QString &text, const QString &helpTopic,
                        bool optOutTicked)
{
    m_variant = variant;
    m_helpTopic = helpTopic;
    // Messages break their lines with a carriage return, alone or before a
    // line feed; the label breaks on line feeds only.
    QString shown = text;
    // Replacing the pairs first keeps each carriage return plus line feed from becoming two line
    // breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    m_message->setText(shown);
    m_optOut->setChecked(optOutTicked);
    // In other variants the tick is still stored but hidden, and OptOutBonus ignores it.
    m_optOut->setVisible(variant == VariantYesNoOptOut);
    ApplyKind(kind);
    ArrangeButtons();
    LayOut();
}

int TDynaMess::Run()
{
    const int result = exec();
    // exec() gives 0 only when something outside closed the dialog.
    return result == 0 ? EscapeResult() : result;
}

int TDynaMess::EscapeResult() const
{
    // Yes/No questions treat Escape as No and keep any opt-out tick. The Yes/No/Cancel and notice
    // variants give Cancel.
    switch (m_variant) {
    case VariantYesNo:
    case VariantYesNoOptOut:
        return Prompter::No + OptOutBonus();
    case VariantYesNoCancel:
    case VariantNotice:
        break;
    }
    return Prompter::Cancel;
}

void TDynaMess::reject()
{
    // Escape and closing the window go through EscapeResult, so they never produce QDialog's
    // result of 0.
    done(EscapeResult());
}

void TDynaMess::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the whole frame, title bar included, on the available area of the dialog's screen,
    // falling back to the primary screen. This runs on every show.
    if (QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TDynaMess::AnswerYes()
{
    done(Prompter::Yes + OptOutBonus());
}

void TDynaMess::AnswerNo()
{
    done(Prompter::No + OptOutBonus());
}

void TDynaMess::AnswerCancel()
{
    done(Prompter::Cancel);
}

int TDynaMess::OptOutBonus() const
{
    // Only the opt-out variant adds the offset, and only while its box is ticked; Cancel never
    // carries it.
    return m_variant == VariantYesNoOptOut && m_optOut->isChecked() ? Prompter::OptOutOffset : 0;
}

void TDynaMess::ShowHelp()
{
    // Without a help function, the button and the help key do nothing. An empty topic falls back
    // to the default page.
    if (m_help)
        m_help(m_helpTopic.isEmpty() ? DefaultHelpTopic() : m_helpTopic);
}

void TDynaMess::ApplyKind(int kind)
{
    QString caption = tr("TBM Message");
    QString large = tr("Confirmation");
    // The heading stays red for the neutral caption, Warning and Error; only Information is black
    // and Confirmation navy.
    QColor colour = Qt::red;
    QString iconName;
    switch (kind) {
    case Prompter::Warning:
        caption = tr("Tollbeam - Warning");
        large = tr("Warning");
        iconName = QStringLiteral("dialog-warning");
        break;
    case Prompter::Error:
        caption = tr("Tollbeam - Error");
        large = tr("Error");
        iconName = QStringLiteral("dialog-error");
        break;
    case Prompter::Information:
        caption = tr("Tollbeam - Information");
        large = tr("Information");
        colour = Qt::black;
        iconName = QStringLiteral("dialog-information");
        break;
    case Prompter::Confirmation:
        caption = tr("Tollbeam - Confirmation");
        large = tr("Confirmation");
        colour = Navy;
        iconName = QStringLiteral("dialog-question");
        break;
    default:
        break;
    }
    setWindowTitle(caption);
    m_largeLabel->setText(large);
    QPalette labelPalette = m_largeLabel->palette();
    labelPalette.setColor(QPalette::WindowText, colour);
    m_largeLabel->setPalette(labelPalette);
    // Any kind that is not listed leaves the icon name empty, so the picture is cleared and
    // hidden, just as the constructor's ApplyKind(-1) does.
    if (iconName.isEmpty()) {
        m_picture->clear();
        m_picture->hide();
    } else {
        // The pixmap is rendered at 32 by 32 for the dialog's device pixel ratio, so it stays
        // sharp on high-density screens.
        m_picture->setPixmap(TollbeamIcon(iconName, iconName)
                                 .pixmap(QSize(PictureSize, PictureSize), devicePixelRatioF()));
        m_picture->show();
    }
}

void TDynaMess::ArrangeButtons()
{
    const int top = (BandHeight - ButtonHeight) / 2;
    // The defaults and the Cancel caption are reset first, because the same dialog can be prepared
    // again with another variant. Without the reset, an earlier default or the OK caption would
    // carry over.
    m_yes->setDefault(false);
    m_cancel->setDefault(false);
    m_cancel->setText(tr("&Cancel"));
    switch (m_variant) {
    case VariantYesNo:
    case VariantYesNoOptOut:
        // The two buttons take the two right-hand slots, leaving the first slot empty.
        m_yes->move(SecondButtonLeft, top);
        m_no->move(ThirdButtonLeft, top);
        m_yes->show();
        m_no->show();
        m_cancel->hide();
        m_yes->setDefault(true);
        m_yes->setFocus();
        break;
    case VariantYesNoCancel:
        m_yes->move(FirstButtonLeft, top);
        m_no->move(SecondButtonLeft, top);
        m_cancel->move(ThirdButtonLeft, top);
        m_yes->show();
        m_no->show();
        m_cancel->show();
        m_yes->setDefault(true);
        m_yes->setFocus();
        break;
    case VariantNotice:
        // The notice's OK is the Cancel button relabelled, so pressing it returns
        // Prompter::Cancel.
        m_cancel->setText(tr("&OK"));
        m_cancel->move(ThirdButtonLeft, top);
        m_yes->hide();
        m_no->hide();
        m_cancel->show();
        m_cancel->setDefault(true);
        m_cancel->setFocus();
        break;
    }
}

void TDynaMess::LayOut()
{
    // The message keeps its design area unless its text needs more room;
    // then the dialog grows downwards instead of cutting the text off.
    const int needed = m_message->heightForWidth(MessageWidth);
    // A message needing 120 pixels gives extra = 27 and a dialog 243 pixels high. A short message
    // gives 0 and stays 216 high. Extra never exceeds 400, however long the text.
    const int extra = std::clamp(needed - MessageHeight, 0, MaxExtraHeight);
    const int messageHeight = MessageHeight + extra;

    m_header->setGeometry(0, 0, ClientWidth, HeaderHeight);
    m_message->setGeometry(MessageLeft, MessageTop, MessageWidth, messageHeight);
    // The opt-out box sits 2 pixels below the message and moves down with it when the message
    // grows.
    m_optOut->setGeometry(MessageLeft, MessageTop + messageHeight + 2, MessageWidth, OptOutHeight);
    const int height = ClientHeight + extra;
    // The button band stays pinned to the bottom of the grown dialog.
    m_band->setGeometry(0, height - BandHeight, ClientWidth, BandHeight);
    // A fixed size lets the user neither shrink the message area nor stretch the fixed-position
    // widgets.
    setFixedSize(ClientWidth, height);
}

DialogPrompter::DialogPrompter(QWidget *parent, HelpTopicFunction help)
    : m_parent(parent), m_help(std::move(help))
{
}

int DialogPrompter::AskYesNo(int kind, const QString &text, const QString &helpTopic)
{
    return Show(TDynaMess::VariantYesNo, false, kind, text, helpTopic);
}

int DialogPrompter::AskYesNoOptOut(bool ticked, int kind, const QString &text,
                                   const QString &helpTopic)
{
    return Show(TDynaMess::VariantYesNoOptOut, ticked, kind, text, helpTopic);
}

int DialogPrompter::AskYesNoCancel(int kind, const QString &text, const QString &helpTopic)
{
    return Show(TDynaMess::VariantYesNoCancel, false, kind, text, helpTopic);
}

int DialogPrompter::ShowNotice(int kind, const QString &text, const QString &helpTopic)
{
    return Show(TDynaMess::VariantNotice, false, kind, text, helpTopic);
}

int DialogPrompter::Show(TDynaMess::Variant variant, bool ticked, int kind, const QString &text,
                         const QString &helpTopic)
{
    // On the heap and guarded: the parent may go away while the dialog waits,
    // taking the dialog with it.
    // A question asked while a dialog is open belongs to that dialog.
    QWidget *owner = QApplication::activeModalWidget();
    // With no modal dialog open, the stored parent is used. Because it is guarded, it is null if
    // that window has gone, and the dialog then has no owner.
    if (owner == nullptr)
        owner = m_parent.data();
    QPointer<TDynaMess> dialog = new TDynaMess(m_help, owner);
    dialog->Prepare(variant, kind, text, helpTopic, ticked);
    // Read before exec(), so there is still an answer if the dialog is destroyed while it waits.
    const int fallback = dialog->EscapeResult();
    const int result = dialog->exec();
    if (!dialog)
        return fallback;
    // A result of 0 means something outside closed the dialog, so it counts as Escape.
    const int answer = result == 0 ? dialog->EscapeResult() : result;
    // Deleted here because, with an owner, it would otherwise live on until that owner is
    // destroyed.
    delete dialog.data();
    return answer;
}
