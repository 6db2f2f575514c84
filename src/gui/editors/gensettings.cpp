#include "gui/editors/gensettings.h"

#include "base/core/workspace.h"
#include "gui/widgets/dropdownmenu.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int ListWidth = 150;

QChar FirstChar(const QString &text)
{
    return text.isEmpty() ? QChar() : text.front();
}

QString CharText(QChar c)
{
    return c.isNull() ? QString() : QString(c);
}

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
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    BuildPages();
    SetControlsEnabled(false);
    ShowPage(0);
    DisplaySettings();
}

void TGenSettings::BuildPages()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    // Page 0: application settings.
    auto *app = new QWidget(m_pages);
    auto *appLayout = new QVBoxLayout(app);
    const QString captions[] = {
        tr("Show Mouse Tool Tips"),     tr("Show URL Mouse Tool Tips in HotWeb"),
        tr("Show time in caption"),     tr("Start when I log in"),
        tr("Auto Connect on start up"), tr("Load in a minimised state"),
        tr("Minimise to system tray"),  tr("Play Tollbeam Sounds"),
        tr("Confirm Tollbeam Exit")};
    static const char *const names[] = {
        "CheckShowHints",      "CheckShowUrlHints", "CheckTimeInCaption",
        "CheckRunOnStartup",   "CheckAutoConnect",  "CheckStartMinimised",
        "CheckMinimiseToTray", "CheckPlaySounds",   "CheckConfirmExit"};
    for (int i = 0; i < 9; ++i) {
        m_appChecks[size_t(i)] = new QCheckBox(captions[i], app);
        m_appChecks[size_t(i)]->setObjectName(QLatin1String(names[i]));
        appLayout->addWidget(m_appChecks[size_t(i)]);
    }
    appLayout->addStretch(1);
    m_pages->addWidget(app);

    // Page 1: dates and times.
    auto *dates = new QWidget(m_pages);
    auto *grid = new QGridLayout(dates);
    m_menus = new DropDownGroup(this);
    int row = 0;
    grid->addWidget(new QLabel(tr("Display format"), dates), row, 0);
    m_toggle = new QPushButton(dates);
    m_toggle->setObjectName(QStringLiteral("ButtonDisplayFormat"));
    grid->addWidget(m_toggle, row++, 1);
    const auto addMenu = [&](const QString &caption, const QString &name,
                             const QList<PreferenceChoice> &choices) {
        grid->addWidget(new QLabel(caption, dates), row, 0);
        auto *menu = new DropDownMenu(ListWidth, dates);
        menu->setObjectName(name);
        for (qsizetype i = 0; i < choices.size(); ++i)
            menu->AddItem(choices[i].Text, int(i));
        menu->SetGroup(m_menus);
        grid->addWidget(menu, row++, 1);
        return menu;
    };
    m_decimal = addMenu(tr("Decimal separator"), QStringLiteral("ButtonDecimalSeparator"),
                        NumberSeparatorChoices());
    m_thousands = addMenu(tr("Thousands separator"), QStringLiteral("ButtonThousandsSeparator"),
                          NumberSeparatorChoices());
    grid->addWidget(new QLabel(tr("Currency symbol"), dates), row, 0);
    m_currency = new QLineEdit(dates);
    m_currency->setObjectName(QStringLiteral("EditCurrency"));
    m_currency->setMaxLength(CurrencyMaxLength);
    grid->addWidget(m_currency, row++, 1);
    m_dateFormat =
        addMenu(tr("Date format"), QStringLiteral("ButtonDateFormat"), DateFormatChoices());
    m_dateSeparator = addMenu(tr("Date separator"), QStringLiteral("ButtonDateSeparator"),
                              DateSeparatorChoices());
    const auto addPlaces = [&](const QString &caption, const QString &name, QLabel *&label,
                               int firstButton) {
        grid->addWidget(new QLabel(caption, dates), row, 0);
        auto *box = new QHBoxLayout;
        label = new QLabel(dates);
        label->setObjectName(QStringLiteral("Label") + name);
        label->setFrameShape(QFrame::StyledPanel);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(30);
        auto *minus = new QPushButton(QStringLiteral("-"), dates);
        auto *plus = new QPushButton(QStringLiteral("+"), dates);
        minus->setObjectName(QStringLiteral("Button%1Minus").arg(name));
        plus->setObjectName(QStringLiteral("Button%1Plus").arg(name));
        minus->setFixedWidth(24);
        plus->setFixedWidth(24);
        box->addWidget(label);
        box->addWidget(minus);
        box->addWidget(plus);
        box->addStretch(1);
        grid->addLayout(box, row++, 1);
        m_placesButtons[size_t(firstButton)] = minus;
        m_placesButtons[size_t(firstButton + 1)] = plus;
        QLabel *target = label;
        connect(minus, &QPushButton::clicked, this, [this, target] { StepPlaces(target, -1); });
        connect(plus, &QPushButton::clicked, this, [this, target] { StepPlaces(target, +1); });
    };
    addPlaces(tr("Tariff Decimal places"), QStringLiteral("TariffPlaces"), m_tariffPlaces, 0);
    addPlaces(tr("Display Decimal places"), QStringLiteral("DisplayPlaces"), m_displayPlaces, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    m_pages->addWidget(dates);

    // Page 2: on connection.
    auto *connection = new QWidget(m_pages);
    auto *connect2 = new QGridLayout(connection);
    m_minimise = new QCheckBox(tr("Minimize Tollbeam on connection"), connection);
    m_minimise->setObjectName(QStringLiteral("CheckMinimiseOnConnect"));
    connect2->addWidget(m_minimise, 0, 0, 1, 3);
    m_runUrl = new QCheckBox(tr("Go to URL"), connection);
    m_runUrl->setObjectName(QStringLiteral("CheckRunUrl"));
    connect2->addWidget(m_runUrl, 1, 0, 1, 3);
    m_url = new QLineEdit(connection);
    m_url->setObjectName(QStringLiteral("EditURL"));
    connect2->addWidget(m_url, 2, 0, 1, 3);
    m_runApp = new QCheckBox(tr("Run application"), connection);
    m_runApp->setObjectName(QStringLiteral("CheckRunApp"));
    connect2->addWidget(m_runApp, 3, 0, 1, 3);
    m_program = new QLineEdit(connection);
    m_program->setObjectName(QStringLiteral("EditProgram"));
    connect2->addWidget(m_program, 4, 0, 1, 2);
    m_browse = new QPushButton(QStringLiteral("..."), connection);
    m_browse->setObjectName(QStringLiteral("ButtonBrowse"));
    m_browse->setFixedWidth(28);
    connect2->addWidget(m_browse, 4, 2);
    connect2->addWidget(new QLabel(tr("With parameters"), connection), 5, 0);
    m_parameters = new QLineEdit(connection);
    m_parameters->setObjectName(QStringLiteral("EditParameters"));
    connect2->addWidget(m_parameters, 5, 1, 1, 2);
    connect2->setRowStretch(6, 1);
    m_pages->addWidget(connection);

    connect(m_toggle, &QPushButton::clicked, this, &TGenSettings::ToggleFormat);
    connect(m_browse, &QPushButton::clicked, this, &TGenSettings::Browse);
    connect(m_program, &QLineEdit::textChanged, m_program, &QLineEdit::setToolTip);
    connect(m_dateFormat, &DropDownMenu::ItemChosen, this, [this](int index, int, const QString &) {
        m_dateFormat->setText(DateFormatForChoice(index, FirstChar(m_dateSeparator->text())));
    });
    connect(m_dateSeparator, &DropDownMenu::ItemChosen, this,
            [this](int index, int, const QString &) {
                const QChar separator = FirstChar(DateSeparatorChoices()[index].Value);
                m_dateSeparator->setText(CharText(separator));
                m_dateFormat->setText(ReplaceDateSeparator(m_dateFormat->text(), separator));
            });
    for (DropDownMenu *menu : {m_decimal, m_thousands}) {
        connect(menu, &DropDownMenu::ItemChosen, this, [menu](int index, int, const QString &) {
            menu->setText(NumberSeparatorChoices()[index].Value);
        });
    }
}

void TGenSettings::ShowPage(int page)
{
    if (page >= 0 && page < m_pages->count())
        m_pages->setCurrentIndex(page);
}

int TGenSettings::Page() const
{
    return m_pages->currentIndex();
}

void TGenSettings::DisplaySettings()
{
    const PreferencesDraft d =
        PreferencesFromSettings(m_work.Settings(), m_work.Formats().System());
    const bool checks[] = {d.ShowHint,       d.ShowHotWebHint,        d.ShowConnectionTimeOnTitle,
                           d.RunAtStartup,   d.ConnectOnStartup,      d.LoadMinimised,
                           d.MinimiseToTray, d.PlayApplicationSounds, d.ConfirmExit};
    for (int i = 0; i < 9; ++i)
        m_appChecks[size_t(i)]->setChecked(checks[i]);
    m_minimise->setChecked(d.OnConnectMinimise);
    m_runUrl->setChecked(d.OnConnectRunURL);
    m_url->setText(d.OnConnectRunURLString);
    m_runApp->setChecked(d.OnConnectRunApplication);
    m_program->setText(d.OnConnectRunAppString);
    m_parameters->setText(d.OnConnectRunAppParamsString);
    m_tariffPlaces->setText(QString::number(d.TariffDecimalPlaces));
    m_displayPlaces->setText(QString::number(d.DisplayDecimalPlaces));
    m_useCustom = d.UseUserCurrency;
    m_toggle->setText(m_useCustom ? tr("Use My Custom format") : tr("Use system format"));
    ShowFormats(d.Formats);
}

void TGenSettings::ShowFormats(const FormatChoice &formats)
{
    m_dateFormat->setText(formats.DateFormat);
    m_dateSeparator->setText(CharText(formats.DateSeparator));
    m_decimal->setText(CharText(formats.DecimalSeparator));
    m_thousands->setText(CharText(formats.ThousandsSeparator));
    m_currency->setText(formats.Currency);
}

PreferencesDraft TGenSettings::Draft() const
{
    PreferencesDraft d;
    d.ShowHint = m_appChecks[0]->isChecked();
    d.ShowHotWebHint = m_appChecks[1]->isChecked();
    d.ShowConnectionTimeOnTitle = m_appChecks[2]->isChecked();
    d.RunAtStartup = m_appChecks[3]->isChecked();
    d.ConnectOnStartup = m_appChecks[4]->isChecked();
    d.LoadMinimised = m_appChecks[5]->isChecked();
    d.MinimiseToTray = m_appChecks[6]->isChecked();
    d.PlayApplicationSounds = m_appChecks[7]->isChecked();
    d.ConfirmExit = m_appChecks[8]->isChecked();
    d.UseUserCurrency = m_useCustom;
    d.Formats.DateFormat = m_dateFormat->text();
    d.Formats.DateSeparator = FirstChar(m_dateSeparator->text());
    d.Formats.DecimalSeparator = FirstChar(m_decimal->text());
    d.Formats.ThousandsSeparator = FirstChar(m_thousands->text());
    d.Formats.Currency = m_currency->text();
    d.TariffDecimalPlaces = m_tariffPlaces->text().toInt();
    d.DisplayDecimalPlaces = m_displayPlaces->text().toInt();
    d.OnConnectMinimise = m_minimise->isChecked();
    d.OnConnectRunURL = m_runUrl->isChecked();
    d.OnConnectRunURLString = m_url->text();
    d.OnConnectRunApplication = m_runApp->isChecked();
    d.OnConnectRunAppString = m_program->text();
    d.OnConnectRunAppParamsString = m_parameters->text();
    return d;
}

void TGenSettings::SetControlsEnabled(bool enabled)
{
    for (QCheckBox *box : m_appChecks)
        box->setEnabled(enabled);
    for (QWidget *w : {static_cast<QWidget *>(m_toggle), static_cast<QWidget *>(m_minimise),
                       static_cast<QWidget *>(m_runUrl), static_cast<QWidget *>(m_url),
                       static_cast<QWidget *>(m_runApp), static_cast<QWidget *>(m_program),
                       static_cast<QWidget *>(m_parameters), static_cast<QWidget *>(m_browse)})
        w->setEnabled(enabled);
    for (QPushButton *b : m_placesButtons)
        b->setEnabled(enabled);
    const bool formats = enabled && m_useCustom;
    m_currency->setEnabled(formats);
    for (DropDownMenu *menu : {m_decimal, m_thousands, m_dateFormat, m_dateSeparator})
        menu->setEnabled(formats);
    if (!enabled)
        m_menus->CloseAllExcept(nullptr);
}

void TGenSettings::Edit()
{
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
    m_useCustom = custom;
    m_toggle->setText(custom ? tr("Use My Custom format") : tr("Use system format"));
    ShowFormats(custom ? UserFormats(m_work.Settings())
                       : SystemFormatChoice(m_work.Formats().System()));
    SetControlsEnabled(IsEditing());
}

void TGenSettings::StepPlaces(QLabel *label, int delta)
{
    label->setText(QString::number(StepDecimalPlaces(label->text().toInt(), delta)));
}

void TGenSettings::Browse()
{
    const QString file = m_chooseFile ? m_chooseFile(this, m_program->text()) : QString();
    if (!file.isEmpty())
        m_program->setText(file);
}

void TGenSettings::ButtonOkayClick()
{
    if (!IsEditing())
        return;
    ApplyPreferences(m_work, Draft());
    SetControlsEnabled(false);
    SetEditing(false);
    DisplaySettings();
}

void TGenSettings::Cancel()
{
    if (!IsEditing())
        return;
    SetControlsEnabled(false);
    SetEditing(false);
    DisplaySettings();
}
