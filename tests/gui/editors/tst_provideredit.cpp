/*
 * Drives the provider editor against a workspace seeded with one provider, checking what it shows
 * and what Edit, Save and Cancel do to the stored record. Each test builds a fresh Harness in its
 * own temporary directory and opens the editor with show(). It finds the widgets by object name
 * and compares their texts with figures traced from the seeded counters, the fixed clock day and a
 * start date ten days earlier. The charge-to-date figure is recomputed from the monthly fee and
 * the start date. Save copies the editor's values into the in-memory record and the settings
 * store, and Cancel puts the stored figures back.
 */
#include "base/calllog/allowance.h"
#include "base/core/dateserial.h"
#include "base/core/workspace.h"
#include "base/dialup/dialupservice.h"
#include "gui/editors/moneyfield.h"
#include "gui/editors/provideredit.h"
#include "gui/widgets/popupcalendar.h"
#include "support/fakeclock.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "support/testworkspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Only the entry editor is of interest here.
class EditorOnlyDialUp final : public DialUpService
{
public:
    // Answered by HasEntryEditor; a test sets it false to stand for a service that cannot edit
    // entries, which leaves the connection button hidden.
    bool Editor = true;
    // Returned by every EditEntry call; 0 brings no prompt from the editor, while a nonzero value
    // such as 623 makes the click raise one warning.
    int EditResult = 0;
    // Every entry name EditEntry received, in call order, so a test can see which connection the
    // editor asked to edit.
    QStringList Edited;

    // The remaining overrides report failure (false or 1) or an empty text, so the editor gets no
    // connection data from this service.
    bool Entries(QStringList &) override { return false; }
    bool ActiveConnections(QList<DialConnection> &) override { return false; }
    bool ConnectionStatus(quint64, DialStatus &) override { return false; }
    int EntryDialParams(const QString &, DialParams &) override { return 1; }
    int Dial(const QString &, const DialParams &, quint64 &) override { return 1; }
    int HangUp(quint64) override { return 1; }
    QString ErrorText(int) const override { return {}; }
    int CreateEntry() override { return 1; }
    int EditEntry(const QString &entry) override
    {
        Edited << entry;
        return EditResult;
    }
    bool HasEntryEditor() const override { return Editor; }
    bool ConnectedState(quint32 &) override { return false; }
};

// One whole currency unit in Money's scale: Save turns a typed 12.5 into Money(125000) and a typed
// 1 into Unit, so a cost of 12345 shows as £ 1.23.
const Money Unit = MoneyScale;

struct Harness
{
    // Starts the workspace, then fixes a £ sign with '.' and ',' separators and applies the
    // formats before any editor exists, so money texts read like £ 20.00.
    explicit Harness(const QString &root) : work(TestEnvironment(root), clock)
    {
        work.Start();
        work.Settings().UseUserCurrency = true;
        work.Settings().CurrencyString = QStringLiteral("£");
        work.Settings().UserDecimalSeparator = u'.';
        work.Settings().UserThousandsSeparator = u',';
        work.ApplyFormats();
        // Replaces record 0 with a fresh provider and seeds its counters; Count is set to 1 only
        // at the end, making this the one provider.
        rprovider &p = work.Providers().Records[0];
        p = NewProvider(QStringLiteral("Dial Net"), clock.Today());
        // 3725 s is 1 h 2 min 5 s, shown as 0001:02:05; MonthSeconds 400000 is 111 h 6 min 40 s,
        // shown as 0111:06:40.
        p.TodaySeconds = 3725;
        p.MonthSeconds = 400000;
        p.TodateSeconds = 1;
        p.TodayCost = 12345;
        p.TodayCalls = 3;
        p.MonthCalls = 40;
        p.TodateCalls = 512;
        // A £ 20 fee with a start ten days back gives one fee, so the editor replaces the stored
        // 777 by 20 when it shows the record.
        p.MonthlyFee = 20 * Unit;
        p.ChargesTodate = 777 * Unit;
        p.DateStarted = DateToSerial(clock.Today().addDays(-10));
        work.Providers().Count = 1;
    }

    // Builds and shows a new editor on the shared workspace and prompter; a null dialUp leaves the
    // connection button hidden. The caller owns the editor and ends it by dropping the pointer.
    std::unique_ptr<TProviderEdit> Editor(DialUpService *dialUp = nullptr)
    {
        auto e = std::make_unique<TProviderEdit>(work, prompter, dialUp);
        e->show();
        return e;
    }

    // Read live from the workspace, so tests see whatever the editor wrote into the record.
    rprovider &Provider() { return work.Providers().Records[0]; }

    // Declared before work because work is built with it and members are initialised in
    // declaration order; its fixed noon makes Today() and every derived date repeatable.
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Workspace work;
    ScriptedPrompter prompter;
};

// Focuses the field, selects all with Ctrl+A and types, so the text replaces the old value as a
// user's typing would; the editor recomputes only for changes in the focused field.
void Type(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// The editor's widgets, found by object name.
QLabel *Heading(const TProviderEdit &e)
{
    return Child<QLabel>(&e, QStringLiteral("LabelProviderName"));
}
// Row 0 today, 1 this month, 2 to date; column 0 duration, 1 cost, 2 calls.
QLabel *UsageCell(const TProviderEdit &e, int row, int column)
{
    return Child<QLabel>(&e, QStringLiteral("Usage%1%2").arg(row).arg(column));
}
MoneyField *MonthlyFeeField(const TProviderEdit &e)
{
    return Child<MoneyField>(&e, QStringLiteral("EditMonthlyFee"));
}
QSpinBox *MonthlyMaxHoursField(const TProviderEdit &e)
{
    return Child<QSpinBox>(&e, QStringLiteral("EditMonthlyMaxHours"));
}
MoneyField *ExcessHourField(const TProviderEdit &e)
{
    return Child<MoneyField>(&e, QStringLiteral("EditExcessHourCost"));
}
QPushButton *DateButton(const TProviderEdit &e)
{
    return Child<QPushButton>(&e, QStringLiteral("ButtonDateStarted"));
}
QLineEdit *ChargesField(const TProviderEdit &e)
{
    return Child<QLineEdit>(&e, QStringLiteral("EditChargesTodate"));
}
QPushButton *ConnectionButton(const TProviderEdit &e)
{
    return Child<QPushButton>(&e, QStringLiteral("ButtonEditConnection"));
}
PopupCalendar *Calendar(const TProviderEdit &e)
{
    return Child<PopupCalendar>(&e, QStringLiteral("Calendar"));
}

} // namespace

class TestProviderEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void showsUsageAndCharges();
    void typingInAFocusedFieldRecomputes();
    void cancelRestoresTheStoredFigures();
    void saveStoresWithoutWritingTheFile();
    void pickedDateRecomputes();
    void noStartDateKeepsTheStoredFigure();
    void connectionProperties();
    void allowanceKeptInTheSettings();

private:
    // Recreated by init before each test, so every Harness works in an empty directory of its own.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProviderEdit::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestProviderEdit::showsUsageAndCharges()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    QCOMPARE(Heading(*e)->text(), QStringLiteral("Dial Net"));
    // Usage cells end with a space and show durations with four-digit hours.
    QCOMPARE(UsageCell(*e, 0, 0)->text(), QStringLiteral("0001:02:05 "));
    QCOMPARE(UsageCell(*e, 1, 0)->text(), QStringLiteral("0111:06:40 "));
    // TodayCost 12345 at 10000 per unit is 1.2345, shown to two places as £ 1.23.
    QCOMPARE(UsageCell(*e, 0, 1)->text(), QStringLiteral("£ 1.23 "));
    QCOMPARE(UsageCell(*e, 0, 2)->text(), QStringLiteral("3 "));
    QCOMPARE(UsageCell(*e, 2, 2)->text(), QStringLiteral("512 "));
    // Ten days since the start: one fee, computed on display and kept.
    QCOMPARE(ChargesField(*e)->text(), QStringLiteral("£ 20.00"));
    // The recomputed figure is written into the record at once, not only into the field.
    QCOMPARE(h.Provider().ChargesTodate, 20 * Unit);
    // Ten days before the clock's day, shown as day/month/year.
    QCOMPARE(DateButton(*e)->text(), QStringLiteral("20/02/2026"));
    // Outside editing, the start date cannot be picked and the fee cannot be typed.
    QVERIFY(!DateButton(*e)->isEnabled());
    QVERIFY(MonthlyFeeField(*e)->isReadOnly());
}

void TestProviderEdit::typingInAFocusedFieldRecomputes()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    // The window must be active for setFocus and key clicks to reach the fields, which the focus
    // check below relies on.
    QApplication::setActiveWindow(e.get());
    QVERIFY(QTest::qWaitForWindowActive(e.get()));
    e->ButtonEditClick();
    QVERIFY(e->IsEditing());
    QVERIFY(!MonthlyFeeField(*e)->isReadOnly());
    QVERIFY(DateButton(*e)->isEnabled());

    // A change made while another field has the focus does not recompute.
    MonthlyMaxHoursField(*e)->setFocus();
    // setValue on the fee while the max-hours field holds the focus leaves the charge unchanged.
    MonthlyFeeField(*e)->setValue(30);
    QCOMPARE(ChargesField(*e)->text(), QStringLiteral("£ 20.00"));

    // Typing 25 into the focused fee recomputes one fee for the ten days, £ 25.00, and writes it
    // into the record.
    Type(MonthlyFeeField(*e), QStringLiteral("25"));
    QCOMPARE(ChargesField(*e)->text(), QStringLiteral("£ 25.00"));
    QCOMPARE(h.Provider().ChargesTodate, 25 * Unit);
    QCOMPARE(h.Provider().MonthlyFee, 20 * Unit); // not stored before Save
}

void TestProviderEdit::cancelRestoresTheStoredFigures()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    QApplication::setActiveWindow(e.get());
    QVERIFY(QTest::qWaitForWindowActive(e.get()));
    e->ButtonEditClick();
    Type(MonthlyFeeField(*e), QStringLiteral("99"));
    QCOMPARE(ChargesField(*e)->text(), QStringLiteral("£ 99.00"));
    // Cancel brings back the fee of 20 and the charge of 20, both in the fields and in the
    // record's ChargesTodate, after typing 99 had changed them.
    e->ButtonCancelClick();
    QVERIFY(!e->IsEditing());
    QCOMPARE(MonthlyFeeField(*e)->GetMoney(), 20 * Unit);
    QCOMPARE(ChargesField(*e)->text(), QStringLiteral("£ 20.00"));
    QCOMPARE(h.Provider().ChargesTodate, 20 * Unit);
    QVERIFY(MonthlyFeeField(*e)->isReadOnly());
}

void TestProviderEdit::saveStoresWithoutWritingTheFile()
{
    Harness h(m_dir->path());
    // A snapshot of the providers data file taken before editing, compared at the end to show that
    // Save leaves the file byte for byte the same.
    const QString file = h.work.Files().PathOf(DataFileId::Providers);
    const QByteArray before = ReadWholeFile(file);
    auto e = h.Editor();
    e->ButtonEditClick();
    // Set without giving the field focus, yet after Save the charge below still matches the new
    // fee of 12.5 (Money 125000).
    MonthlyFeeField(*e)->setValue(12.5);
    MonthlyMaxHoursField(*e)->setValue(50);
    ExcessHourField(*e)->setValue(1);
    e->ButtonSaveClick();
    QVERIFY(!e->IsEditing());
    const rprovider &p = h.Provider();
    QCOMPARE(p.MonthlyFee, Money(125000));
    QCOMPARE(p.MonthlyMaxHours, qint16(50));
    QCOMPARE(p.ExcessHourCost, Unit);
    QVERIFY(p.DetailsEdited);
    QCOMPARE(p.ChargesTodate, Money(125000));
    // Save changed only the in-memory record; the file on disk is untouched.
    QCOMPARE(ReadWholeFile(file), before);
}

void TestProviderEdit::pickedDateRecomputes()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    // The window must be exposed before the calendar popup can become visible.
    QVERIFY(QTest::qWaitForWindowExposed(e.get()));
    e->ButtonEditClick();
    DateButton(*e)->click();
    QVERIFY(Calendar(*e)->isVisible());
    // Thirty days back gives 31/01/2026 and a charge of £ 40.00, twice the £ 20 fee.
    Calendar(*e)->Pick(h.clock.Today().addDays(-30));
    QCOMPARE(DateButton(*e)->text(), QStringLiteral("31/01/2026"));
    QCOMPARE(ChargesField(*e)->text(), QStringLiteral("£ 40.00"));
    DateButton(*e)->click();
    // A start three days after the clock's day gives no fee at all, £ 0.00.
    Calendar(*e)->Pick(h.clock.Today().addDays(3));
    QCOMPARE(ChargesField(*e)->text(), QStringLiteral("£ 0.00"));
    e->ButtonSaveClick();
    // Save stores the last picked date, not the first one, as a date serial.
    QCOMPARE(h.Provider().DateStarted, DateToSerial(QDate(2026, 3, 5)));
}

void TestProviderEdit::noStartDateKeepsTheStoredFigure()
{
    Harness h(m_dir->path());
    // A DateStarted of 0 stands for no start date: the button shows '-' and the stored 777 is kept
    // rather than recomputed.
    h.Provider().DateStarted = 0;
    auto e = h.Editor();
    QCOMPARE(DateButton(*e)->text(), QStringLiteral("-"));
    QCOMPARE(ChargesField(*e)->text(), QStringLiteral("£ 777.00"));
    QCOMPARE(h.Provider().ChargesTodate, 777 * Unit);
}

void TestProviderEdit::connectionProperties()
{
    Harness h(m_dir->path());
    {
        // The inner block destroys this editor before the next one is made on the same workspace.
        auto none = h.Editor(nullptr);
        QVERIFY(!ConnectionButton(*none)->isVisible());
    }
    EditorOnlyDialUp noEditor;
    noEditor.Editor = false;
    // The temporary editor lives until the end of this statement, which is long enough to check
    // its button.
    QVERIFY(!ConnectionButton(*h.Editor(&noEditor))->isVisible());

    EditorOnlyDialUp dialUp;
    auto e = h.Editor(&dialUp);
    QVERIFY(ConnectionButton(*e)->isVisible());
    QCOMPARE(ConnectionButton(*e)->text(), QStringLiteral("Dailup Connection Properties"));
    QCOMPARE(ConnectionButton(*e)->toolTip(), QStringLiteral("Edit Dialup connection"));
    // The click passes the provider's name to EditEntry, and with result 0 no prompt is shown.
    ConnectionButton(*e)->click();
    QCOMPARE(dialUp.Edited, QStringList{QStringLiteral("Dial Net")});
    QCOMPARE(h.prompter.CallCount(), qsizetype(0));

    // A nonzero EditEntry result makes the next click raise exactly one warning with this text.
    dialUp.EditResult = 623;
    ConnectionButton(*e)->click();
    QCOMPARE(h.prompter.CallCount(), qsizetype(1));
    QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Warning));
    QCOMPARE(h.prompter.LastCall().text,
             QStringLiteral("This Provider is not an active Dialup Networking Connection in your "
                            "NetworkManager."));

    // During an edit the connection button is disabled, and Cancel enables it again.
    e->ButtonEditClick();
    QVERIFY(!ConnectionButton(*e)->isEnabled());
    e->ButtonCancelClick();
    QVERIFY(ConnectionButton(*e)->isEnabled());
}

// The allowance is shown from the settings, read-only until Edit, and
// stored by Save only (an amount left alone keeps its exact bytes); Cancel
// leaves it as it was.
void TestProviderEdit::allowanceKeptInTheSettings()
{
    Harness h(m_dir->path());
    const QString name = h.Provider().ProviderName;
    // 1234567 bytes, period start day 9, no disconnect; the byte count is not a whole number of
    // MB, the unit it is shown in.
    const DataAllowance odd{1234567, 9, false};
    WriteAllowance(h.work.Store(), name, odd);
    auto e = h.Editor();
    auto *amount = Child<QDoubleSpinBox>(e.get(), QStringLiteral("EditAllowance"));
    auto *unit = Child<QComboBox>(e.get(), QStringLiteral("ComboAllowanceUnit"));
    auto *startDay = Child<QSpinBox>(e.get(), QStringLiteral("EditPeriodStartDay"));
    auto *disconnect = Child<QCheckBox>(e.get(), QStringLiteral("CheckDisconnectWhenUsedUp"));
    // The amount shows the bytes as converted by AmountOf, with MB chosen in the unit box.
    QCOMPARE(amount->value(), AmountOf(odd.Bytes).Amount);
    QCOMPARE(unit->currentData().toInt(), int(AllowanceUnit::MB));
    QCOMPARE(startDay->value(), 9);
    QVERIFY(amount->isReadOnly());
    QVERIFY(!disconnect->isEnabled());

    // Saved without touching the amount: the odd number of bytes stays.
    e->ButtonEditClick();
    disconnect->setChecked(true);
    e->ButtonSaveClick();
    // Only the disconnect flag changed, so the bytes stay at exactly 1234567 instead of being
    // rebuilt from the amount shown.
    QCOMPARE(ReadAllowance(h.work.Store(), name), (DataAllowance{odd.Bytes, 9, true}));

    e->ButtonEditClick();
    amount->setValue(30);
    unit->setCurrentIndex(unit->findData(int(AllowanceUnit::GB)));
    startDay->setValue(15);
    // Cancel writes nothing to the store and resets the start day field to the stored 9.
    e->ButtonCancelClick();
    QCOMPARE(ReadAllowance(h.work.Store(), name), (DataAllowance{odd.Bytes, 9, true}));
    QCOMPARE(startDay->value(), 9);

    e->ButtonEditClick();
    amount->setValue(30);
    unit->setCurrentIndex(unit->findData(int(AllowanceUnit::GB)));
    startDay->setValue(15);
    e->ButtonSaveClick();
    QCOMPARE(ReadAllowance(h.work.Store(), name),
             (DataAllowance{BytesOf(30, AllowanceUnit::GB), 15, true}));
    // 30 GB is 30 × 2^30 bytes.
    QCOMPARE(BytesOf(30, AllowanceUnit::GB), quint64(30) << 30);

    // None removes it.
    e->ButtonEditClick();
    // An amount of 0 makes Save drop the record, so reading it back gives a default DataAllowance.
    amount->setValue(0);
    e->ButtonSaveClick();
    QCOMPARE(ReadAllowance(h.work.Store(), name), DataAllowance{});
}

QTEST_MAIN(TestProviderEdit)
#include "tst_provideredit.moc"
