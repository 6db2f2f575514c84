/*
 * Builds the three preference pages and runs their browse-and-edit cycle. Every preference control
 * is registered with m_controls, which fills them all from the workspace settings
 * (DisplaySettings), gathers them back into a draft (Draft) and enables or disables their inputs.
 * Edit enables the inputs. Save (ButtonOkayClick) applies the draft through ApplyPreferences and
 * redisplays what the workspace then holds, and Cancel just redisplays the stored settings. The
 * formats switch keeps its own state in m_useCustom, and the currency and separator controls take
 * input only while editing with that switch on.
 */
#include "gui/editors/gensettings.h"

#include "base/core/workspace.h"
#include "gui/widgets/dropdownmenu.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Width given to each drop-down menu on the dates page.
constexpr int ListWidth = 150;

// The file chooser used unless SetFileChooser replaces it. It opens at the current program path,
// and a cancelled dialog returns an empty string, which Browse ignores.
QString DefaultChooser(QWidget *parent, const QString &current)
{
    return QFileDialog::getOpenFileName(
        parent, QString(), current,
        QCoreApplication::translate("TGenSettings",
                                    "Applications (*);;Scripts (*.sh *.py *.pl);;All files (*)"));
}
} // namespace

TGenSettings::TGenSettings(Workspace &work, QWidget *parent)
    : EditorPanel(parent), m_work(work), m_chooseFile(DefaultChooser)
{
    setObjectName(QStringLiteral("TGenSettings"));
    // The panel paints its own background in the button colour, so it matches the window's face
    // rather than the default window colour.
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    // BuildPages must run first, because SetControlsEnabled and DisplaySettings use the widgets it
    // creates.
    BuildPages();
    SetControlsEnabled(false);
    ShowPage(0);
    DisplaySettings();
}

void TGenSettings::BuildPages()
{
    namespace Pref = Preferences;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    // Page 0: application settings.
    auto *app = new QWidget(m_pages);
    auto *appLayout = new QVBoxLayout(app);
    appLayout->addWidget(m_controls.Check(Pref::ShowHint, "CheckShowHints", app));
    appLayout->addWidget(m_controls.Check(Pref::ShowHotWebHint, "CheckShowUrlHints", app));
    appLayout->addWidget(
        m_controls.Check(Pref::ShowConnectionTimeOnTitle, "CheckTimeInCaption", app));
    appLayout->addWidget(m_controls.Check(Pref::RunAtStartup, "CheckRunOnStartup", app));
    appLayout->addWidget(m_controls.Check(Pref::ConnectOnStartup, "CheckAutoConnect", app));
    appLayout->addWidget(m_controls.Check(Pref::LoadMinimised, "CheckStartMinimised", app));
    appLayout->addWidget(m_controls.Check(Pref::MinimiseToTray, "CheckMinimiseToTray", app));
    appLayout->addWidget(m_controls.Check(Pref::PlayApplicationSounds, "CheckPlaySounds", app));
    appLayout->addWidget(m_controls.Check(Pref::ConfirmExit, "CheckConfirmExit", app));
    appLayout->addStretch(1);
    m_pages->addWidget(app);

    // Page 1: dates and times; each row shows its control's label.
    auto *dates = new QWidget(m_pages);
    auto *grid = new QGridLayout(dates);
    // One group holds all four menus, so SetControlsEnabled can ask it to close them when editing
    // ends.
    m_menus = new DropDownGroup(this);
    int row = 0;
    // Puts the control's accessible name, which the binding set, as a label in column 0 and the
    // control in column 1, then moves to the next row.
    const auto addRow = [&](auto *control) {
        grid->addWidget(new QLabel(control->accessibleName(), dates), row, 0);
        grid->addWidget(control, row++, 1);
        return control;
    };
    // Each item's data is its position in the choice list, which the ItemChosen handlers below use
    // to index the same list again.
    const auto menu = [&](const QList<PreferenceChoice> &choices) {
        auto *m = new DropDownMenu(ListWidth, dates);
        for (qsizetype i = 0; i < choices.size(); ++i)
            m->AddItem(choices[i].Text, int(i));
        m->SetGroup(m_menus);
        return m;
    };
    // The switch is bound like any preference, but its value lives in m_useCustom. Showing a set
    // of values records UseUserCurrency there and relabels the button, and taking reads it back.
    m_toggle = addRow(m_controls.Bind(
        Pref::UseUserCurrency, new QPushButton(dates), QStringLiteral("ButtonDisplayFormat"),
        [this](QPushButton *toggle, bool custom) {
            m_useCustom = custom;
            toggle->setText(custom ? tr("Use My Custom format") : tr("Use system format"));
        },
        [this](const QPushButton *) { return m_useCustom; }));
    m_decimal = addRow(m_controls.Menu(Pref::UserDecimalSeparator, "ButtonDecimalSeparator",
                                       menu(NumberSeparatorChoices())));
    m_thousands = addRow(m_controls.Menu(Pref::UserThousandsSeparator, "ButtonThousandsSeparator",
                                         menu(NumberSeparatorChoices())));
    m_currency = addRow(m_controls.Line(Pref::CurrencyString, "EditCurrency", dates));
    m_currency->setMaxLength(CurrencyMaxLength);
    m_dateFormat = addRow(
        m_controls.Menu(Pref::UserDateFormat, "ButtonDateFormat", menu(DateFormatChoices())));
    m_dateSeparator = addRow(m_controls.Menu(Pref::UserDateSeparator, "ButtonDateSeparator",
                                             menu(DateSeparatorChoices())));
    addRow(m_controls.Stepper(Pref::TariffDecimalPlaces, "TariffPlaces", dates));
    addRow(m_controls.Stepper(Pref::DisplayDecimalPlaces, "DisplayPlaces", dates));
    // The row after the last and the empty third column take the spare space, so the rows stay
    // packed at the top left.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    m_pages->addWidget(dates);

    // Page 2: on connection.
    auto *connection = new QWidget(m_pages);
    auto *connect2 = new QGridLayout(connection);
    connect2->addWidget(
        m_controls.Check(Pref::OnConnectMinimise, "CheckMinimiseOnConnect", connection), 0, 0, 1,
        3);
    connect2->addWidget(m_controls.Check(Pref::OnConnectRunURL, "CheckRunUrl", connection), 1, 0, 1,
                        3);
    connect2->addWidget(m_controls.Line(Pref::OnConnectRunURLString, "EditURL", connection), 2, 0,
                        1, 3);
    connect2->addWidget(m_controls.Check(Pref::OnConnectRunApplication, "CheckRunApp", connection),
                        3, 0, 1, 3);
    m_program = m_controls.Line(Pref::OnConnectRunAppString, "EditProgram", connection);
    connect2->addWidget(m_program, 4, 0, 1, 2);
    // Only the program path has a browse button. It sits in column 2 beside the path, which spans
    // the first two columns.
    m_browse = new QPushButton(QStringLiteral("..."), connection);
    m_browse->setObjectName(QStringLiteral("ButtonBrowse"));
    m_browse->setFixedWidth(28);
    connect2->addWidget(m_browse, 4, 2);
    QLineEdit *parameters =
        m_controls.Line(Pref::OnConnectRunAppParamsString, "EditParameters", connection);
    connect2->addWidget(new QLabel(parameters->accessibleName(), connection), 5, 0);
    connect2->addWidget(parameters, 5, 1, 1, 2);
    connect2->setRowStretch(6, 1);
    m_pages->addWidget(connection);

    connect(m_toggle, &QPushButton::clicked, this, &TGenSettings::ToggleFormat);
    connect(m_browse, &QPushButton::clicked, this, &TGenSettings::Browse);
    // The tooltip always repeats the path, so a path longer than the field can still be read.
    connect(m_program, &QLineEdit::textChanged, m_program, &QLineEdit::setToolTip);
    // Rebuilds the date format for the chosen entry with the separator the separator menu shows,
    // so the two menus agree.
    connect(m_dateFormat, &DropDownMenu::ItemChosen, this, [this](int index, int, const QString &) {
        m_dateFormat->setText(DateFormatForChoice(index, SeparatorOf(m_dateSeparator->text())));
    });
    connect(m_dateSeparator, &DropDownMenu::ItemChosen, this,
            [this](int index, int, const QString &) {
                // A new separator also replaces the one inside the shown date format, so the
                // format never mixes two separators.
                const QChar separator = SeparatorOf(DateSeparatorChoices()[index].Value);
                m_dateSeparator->setText(SeparatorText(separator));
                m_dateFormat->setText(ReplaceDateSeparator(m_dateFormat->text(), separator));
            });
    for (DropDownMenu *m : {m_decimal, m_thousands}) {
        // The menu pointer is captured by value, so each handler writes the chosen separator's
        // value into its own menu.
        connect(m, &DropDownMenu::ItemChosen, this, [m](int index, int, const QString &) {
            m->setText(NumberSeparatorChoices()[index].Value);
        });
    }
}

void TGenSettings::ShowPage(int page)
{
    // Out-of-range pages are ignored and the current page stays.
    if (page >= 0 && page < m_pages->count())
        m_pages->setCurrentIndex(page);
}

int TGenSettings::Page() const
{
    return m_pages->currentIndex();
}

void TGenSettings::DisplaySettings()
{
    m_controls.Show(PreferencesFromSettings(m_work.Settings(), m_work.Formats().System()));
}

PreferencesDraft TGenSettings::Draft() const
{
    // Starts from a default draft and lets every binding write its control's value into it.
    PreferencesDraft d;
    m_controls.Take(d);
    return d;
}

void TGenSettings::SetControlsEnabled(bool enabled)
{
    m_controls.SetEnabled(enabled);
    m_browse->setEnabled(enabled);
    // Format controls take input only when editing with the custom switch on. For example, editing
    // with the system format leaves them greyed.
    const bool formats = enabled && m_useCustom;
    m_currency->setEnabled(formats);
    for (DropDownMenu *menu : {m_decimal, m_thousands, m_dateFormat, m_dateSeparator})
        menu->setEnabled(formats);
    if (!enabled)
        m_menus->CloseAllExcept(nullptr);
}

void TGenSettings::Edit()
{
    // A second Edit while already editing does nothing.
    if (IsEditing())
        return;
    SetEditing(true);
    SetControlsEnabled(true);
}

void TGenSettings::ToggleFormat()
{
    SetUseCustom(!m_useCustom);
}

void TGenSettings::SetUseCustom(bool custom)
{
    // The switch and the formats it shows: the stored user's or the system's.
    MainSettings shown = m_work.Settings();
    shown.UseUserCurrency = custom;
    m_controls.Show(PreferencesFromSettings(shown, m_work.Formats().System()),
                    FormatPreferenceKeys());
    // Re-evaluates which format controls are enabled, since that depends on the new switch state.
    SetControlsEnabled(IsEditing());
}

void TGenSettings::Browse()
{
    // Without a chooser no dialog opens, and an empty result leaves the path as it was.
    const QString file = m_chooseFile ? m_chooseFile(this, m_program->text()) : QString();
    if (!file.isEmpty())
        m_program->setText(file);
}

void TGenSettings::ButtonOkayClick()
{
    if (!IsEditing())
        return;
    // This Save never refuses: the draft is applied as it stands.
    ApplyPreferences(m_work, Draft());
    SetControlsEnabled(false);
    SetEditing(false);
    // Shows the settings as the workspace now holds them, not what was typed.
    DisplaySettings();
}

void TGenSettings::Cancel()
{
    if (!IsEditing())
        return;
    // Discards the typed values by showing the stored settings again.
    SetControlsEnabled(false);
    SetEditing(false);
    DisplaySettings();
}
