/*
 * Tests the TDynaMess message dialog, both on its own and through DialogPrompter's blocking Ask
 * calls. For a modal call, the test first queues an action with WhenDialogShows. That action runs
 * inside the dialog's own event loop: it finds the visible dialog among the top-level widgets and
 * clicks a button or sends a key, and the Ask call then returns the code under test. The non-modal
 * tests call Prepare and show directly to check geometry, captions, colours, the opt-out box and
 * text wrapping. Further tests cover ShadeColour's clamping and the bundled icons.
 */
#include "gui/core/dynamess.h"
#include "gui/widgets/colours.h"
#include "gui/widgets/icons.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using DialogAction = std::function<void(TDynaMess *)>;
// Lets TDynaMess::Variant serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(TDynaMess::Variant)

namespace {

// Returns the first visible top-level TDynaMess, or null when none is shown; answers also uses the
// null case to prove the dialog closed after its answer.
TDynaMess *OpenMessageDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<TDynaMess *>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Runs the action on the message dialog as soon as it is shown modally. A
// watchdog closes a dialog nobody answered, so a broken test fails instead
// of hanging.
void WhenDialogShows(DialogAction action, int attempts = 200)
{
    // The first call runs on the next turn of the event loop, which is inside the modal call once
    // it has started; each retry waits 10 ms, so the default 200 retries poll for about two
    // seconds before giving up silently.
    QTimer::singleShot(attempts == 200 ? 0 : 10, qApp, [action, attempts] {
        if (TDynaMess *dialog = OpenMessageDialog()) {
            // The action may close or destroy the dialog, so a QPointer is used; it turns null if
            // the dialog is deleted, and the visibility check skips the watchdog when the action
            // already answered.
            QPointer<TDynaMess> guard = dialog;
            action(dialog);
            if (guard && guard->isVisible()) {
                // The timer uses guard as its context, so it is dropped if the dialog dies first;
                // done(-1) makes the modal call return -1, which matches no expected result, so
                // the test fails instead of hanging.
                QTimer::singleShot(5000, guard, [guard] {
                    if (guard)
                        guard->done(-1);
                });
            }
        } else if (attempts > 0) {
            WhenDialogShows(action, attempts - 1);
        }
    });
}

// Looks a button up by object name and returns null if the dialog has no child of that name;
// callers dereference the result directly.
QPushButton *Button(TDynaMess *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Sends each variant to the matching Prompter call; ticked reaches only the opt-out call, and -1
// comes back for a value outside the four handled cases.
int Ask(Prompter &prompter, TDynaMess::Variant variant, bool ticked, int kind, const QString &text,
        const QString &topic = {})
{
    switch (variant) {
    case TDynaMess::VariantYesNo:
        return prompter.AskYesNo(kind, text, topic);
    case TDynaMess::VariantYesNoOptOut:
        return prompter.AskYesNoOptOut(ticked, kind, text, topic);
    case TDynaMess::VariantYesNoCancel:
        return prompter.AskYesNoCancel(kind, text, topic);
    case TDynaMess::VariantNotice:
        return prompter.ShowNotice(kind, text, topic);
    }
    return -1;
}

// Drops mnemonic markers so captions compare as shown text, e.g. "&Yes" becomes "Yes".
QString Plain(const QString &caption)
{
    QString text = caption;
    return text.remove(u'&');
}

} // namespace

class TestDynaMess : public QObject
{
    Q_OBJECT

private slots:
    // Expected codes in this table: Yes gives 6, No gives 7, and ButtonCancel gives 2 for both the
    // notice and yes/no/cancel; a box left ticked adds 1000 (6 to 1006, 7 to 1007).
    void answers_data()
    {
        QTest::addColumn<TDynaMess::Variant>("variant");
        QTest::addColumn<bool>("startTicked");
        QTest::addColumn<bool>("toggleBox");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");

        QTest::newRow("notice OK")
            << TDynaMess::VariantNotice << false << false << "ButtonCancel" << 2;
        QTest::newRow("yes/no Yes")
            << TDynaMess::VariantYesNo << false << false << "ButtonYes" << 6;
        QTest::newRow("yes/no No") << TDynaMess::VariantYesNo << false << false << "ButtonNo" << 7;
        QTest::newRow("yes/no/cancel Yes")
            << TDynaMess::VariantYesNoCancel << false << false << "ButtonYes" << 6;
        QTest::newRow("yes/no/cancel No")
            << TDynaMess::VariantYesNoCancel << false << false << "ButtonNo" << 7;
        QTest::newRow("yes/no/cancel Cancel")
            << TDynaMess::VariantYesNoCancel << false << false << "ButtonCancel" << 2;
        QTest::newRow("opt-out left unticked, Yes")
            << TDynaMess::VariantYesNoOptOut << false << false << "ButtonYes" << 6;
        QTest::newRow("opt-out ticked by the user, No")
            << TDynaMess::VariantYesNoOptOut << false << true << "ButtonNo" << 1007;
        QTest::newRow("opt-out ticked by the user, Yes")
            << TDynaMess::VariantYesNoOptOut << false << true << "ButtonYes" << 1006;
        // Ticked at start and left alone still adds 1000, while the next row's start-ticked box
        // clicked off yields plain 6, so only the box state at answer time counts.
        QTest::newRow("opt-out ticked at start, No")
            << TDynaMess::VariantYesNoOptOut << true << false << "ButtonNo" << 1007;
        QTest::newRow("opt-out unticked by the user, Yes")
            << TDynaMess::VariantYesNoOptOut << true << true << "ButtonYes" << 6;
    }
    void answers()
    {
        QFETCH(TDynaMess::Variant, variant);
        QFETCH(bool, startTicked);
        QFETCH(bool, toggleBox);
        QFETCH(QString, button);
        QFETCH(int, result);

        // The flags are captured by reference and set inside the callback, which runs during the
        // Ask call below, so they are final by the time it returns.
        DialogPrompter prompter;
        bool acted = false;
        bool boxShown = false;
        bool boxStateAtStart = false;
        WhenDialogShows([&](TDynaMess *dialog) {
            acted = true;
            // The box is looked up for every variant, because boxShown must also prove it is
            // hidden outside the opt-out variant.
            auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
            boxShown = box->isVisible();
            boxStateAtStart = box->isChecked();
            if (toggleBox)
                box->click();
            // Clicking the answer button ends the modal loop, and the watchdog is not armed
            // because the dialog is no longer visible.
            Button(dialog, button.toLatin1().constData())->click();
        });
        QCOMPARE(Ask(prompter, variant, startTicked, Prompter::Confirmation,
                     QStringLiteral("Are you sure you want to exit Tollbeam?")),
                 result);
        QVERIFY(acted);
        QCOMPARE(boxShown, variant == TDynaMess::VariantYesNoOptOut);
        QCOMPARE(boxStateAtStart, startTicked);
        // No visible message dialog may remain once the answer has returned.
        QVERIFY(!OpenMessageDialog());
    }

    // Return and Enter both answer Yes; Escape answers No in yes/no, Cancel (2) in yes/no/cancel,
    // and 2 for the notice; with the box ticked, Escape gives 1007.
    void keys_data()
    {
        QTest::addColumn<TDynaMess::Variant>("variant");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("yes/no Enter")
            << TDynaMess::VariantYesNo << false << int(Qt::Key_Return) << 6;
        QTest::newRow("yes/no Escape")
            << TDynaMess::VariantYesNo << false << int(Qt::Key_Escape) << 7;
        QTest::newRow("opt-out ticked Escape")
            << TDynaMess::VariantYesNoOptOut << true << int(Qt::Key_Escape) << 1007;
        QTest::newRow("yes/no/cancel Enter")
            << TDynaMess::VariantYesNoCancel << false << int(Qt::Key_Enter) << 6;
        QTest::newRow("yes/no/cancel Escape")
            << TDynaMess::VariantYesNoCancel << false << int(Qt::Key_Escape) << 2;
        QTest::newRow("notice Enter")
            << TDynaMess::VariantNotice << false << int(Qt::Key_Return) << 2;
        QTest::newRow("notice Escape")
            << TDynaMess::VariantNotice << false << int(Qt::Key_Escape) << 2;
    }
    void keys()
    {
        QFETCH(TDynaMess::Variant, variant);
        QFETCH(bool, ticked);
        QFETCH(int, key);
        QFETCH(int, result);

        DialogPrompter prompter;
        // The key is stored as int in the table and turned back into Qt::Key for keyClick.
        WhenDialogShows([key](TDynaMess *dialog) { QTest::keyClick(dialog, Qt::Key(key)); });
        QCOMPARE(Ask(prompter, variant, ticked, Prompter::Warning, QStringLiteral("Sure?")),
                 result);
    }

    void buttonSets_data()
    {
        QTest::addColumn<TDynaMess::Variant>("variant");
        QTest::addColumn<int>("yesX"); // -1: hidden
        QTest::addColumn<int>("noX");
        QTest::addColumn<int>("cancelX");
        QTest::addColumn<QString>("cancelCaption");
        // The visible buttons sit right-aligned 88 px apart (305, 217, 129), i.e. an 80 px button
        // plus an 8 px gap; the notice reuses the Cancel slot at 305 with the caption OK.
        QTest::newRow("yes/no") << TDynaMess::VariantYesNo << 217 << 305 << -1 << "Cancel";
        QTest::newRow("opt-out") << TDynaMess::VariantYesNoOptOut << 217 << 305 << -1 << "Cancel";
        QTest::newRow("yes/no/cancel")
            << TDynaMess::VariantYesNoCancel << 129 << 217 << 305 << "Cancel";
        QTest::newRow("notice") << TDynaMess::VariantNotice << -1 << -1 << 305 << "OK";
    }
    void buttonSets()
    {
        QFETCH(TDynaMess::Variant, variant);
        QFETCH(int, yesX);
        QFETCH(int, noX);
        QFETCH(int, cancelX);
        QFETCH(QString, cancelCaption);

        TDynaMess dialog;
        dialog.Prepare(variant, Prompter::Information, QStringLiteral("Short text."));
        dialog.show();
        // A short text gives a fixed 393 by 216 dialog, and equal minimum and maximum sizes mean
        // it cannot be resized.
        QCOMPARE(dialog.size(), QSize(393, 216));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());

        // Reports the x position in dialog coordinates of a visible button, or -1 when hidden, the
        // same convention as the table.
        const auto place = [&dialog](const char *name) {
            QPushButton *b = Button(&dialog, name);
            return b->isVisible() ? b->mapTo(&dialog, QPoint(0, 0)).x() : -1;
        };
        // All three answer buttons keep their 80 by 23 size whether shown or hidden.
        for (const char *name : {"ButtonYes", "ButtonNo", "ButtonCancel"})
            QCOMPARE(Button(&dialog, name)->size(), QSize(80, 23));
        QCOMPARE(place("ButtonYes"), yesX);
        QCOMPARE(place("ButtonNo"), noX);
        QCOMPARE(place("ButtonCancel"), cancelX);
        QCOMPARE(Plain(Button(&dialog, "ButtonCancel")->text()), cancelCaption);
        QCOMPARE(Plain(Button(&dialog, "ButtonYes")->text()), QStringLiteral("Yes"));
        QCOMPARE(Plain(Button(&dialog, "ButtonNo")->text()), QStringLiteral("No"));

        // The help button is shown for every variant, 24 px square, 7 px from the left edge.
        QPushButton *help = Button(&dialog, "ButtonHelp");
        QVERIFY(help->isVisible());
        QCOMPARE(help->size(), QSize(24, 24));
        QCOMPARE(help->mapTo(&dialog, QPoint(0, 0)).x(), 7);

        // The bottom band: 37 px of the button face shaded by -9.
        const QColor face = dialog.palette().color(QPalette::Button);
        // Samples x 60, three rows above the bottom, inside the band; the expected colour
        // subtracts 9 from each channel of the palette's button colour and clamps at 0, the same
        // rule the shadeColour rows show.
        const QImage image = dialog.grab().toImage();
        const QColor band = image.pixelColor(60, dialog.height() - 3);
        QCOMPARE(band.rgb(), QColor(qMax(face.red() - 9, 0), qMax(face.green() - 9, 0),
                                    qMax(face.blue() - 9, 0))
                                 .rgb());
        // A point near the top-right corner, above the band, must be pure white.
        QCOMPARE(image.pixelColor(dialog.width() - 5, 5).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isVisible(),
                 variant == TDynaMess::VariantYesNoOptOut);
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->text(),
                 QStringLiteral("Do not show this message again"));
    }

    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("large");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("picture");
        // Kinds 0 to 3 each set their own title, large label text and colour; any other value,
        // negative included, falls back to "TBM Message", "Confirmation" in red and no picture.
        QTest::newRow("warning") << 0 << "Tollbeam - Warning"
                                 << "Warning" << QColor(Qt::red) << true;
        QTest::newRow("error") << 1 << "Tollbeam - Error"
                               << "Error" << QColor(Qt::red) << true;
        QTest::newRow("information") << 2 << "Tollbeam - Information"
                                     << "Information" << QColor(Qt::black) << true;
        QTest::newRow("confirmation") << 3 << "Tollbeam - Confirmation"
                                      << "Confirmation" << QColor(0, 0, 0x80) << true;
        QTest::newRow("unknown kind") << 7 << "TBM Message"
                                      << "Confirmation" << QColor(Qt::red) << false;
        QTest::newRow("negative kind") << -1 << "TBM Message"
                                       << "Confirmation" << QColor(Qt::red) << false;
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, large);
        QFETCH(QColor, colour);
        QFETCH(bool, picture);

        TDynaMess dialog;
        // A dialog used before keeps nothing of the earlier kind.
        dialog.Prepare(TDynaMess::VariantNotice, Prompter::Information, QStringLiteral("x"));
        // The earlier Information preparation showed a picture and its own title, so the
        // unknown-kind rows only pass if this call replaces both.
        dialog.Prepare(TDynaMess::VariantYesNo, kind, QStringLiteral("Message text"));
        dialog.show();
        QCOMPARE(dialog.windowTitle(), caption);
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("LargeLabel"));
        QCOMPARE(label->text(), large);
        // The colour is read from the label's WindowText role in its palette.
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("MessageLabel"))->text(),
                 QStringLiteral("Message text"));

        auto *pic = dialog.findChild<QLabel *>(QStringLiteral("Picture"));
        QCOMPARE(pic->isVisible(), picture);
        // The pixmap is checked only when the picture is shown.
        if (picture)
            QVERIFY(!pic->pixmap().isNull());
    }

    void helpButtonShowsTopicAndStaysOpen_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("shown");
        QTest::newRow("given topic") << "Application Dialog Messages/Exit TBM.htm"
                                     << "Application Dialog Messages/Exit TBM.htm";
        // An empty topic makes the help button show Welcome.htm instead.
        QTest::newRow("no topic") << ""
                                  << "Welcome.htm";
    }
    void helpButtonShowsTopicAndStaysOpen()
    {
        QFETCH(QString, topic);
        QFETCH(QString, shown);

        QStringList topics;
        // The second argument receives each topic the help button asks for; collecting them lets
        // the final compare check both the topic and that help ran exactly once.
        DialogPrompter prompter(nullptr, [&topics](const QString &t) { topics.append(t); });
        bool openAfterHelp = false;
        WhenDialogShows([&](TDynaMess *dialog) {
            Button(dialog, "ButtonHelp")->click();
            // Lets the help click be handled fully before checking that the dialog is still open.
            QCoreApplication::processEvents();
            openAfterHelp = dialog->isVisible();
            Button(dialog, "ButtonNo")->click();
        });
        // Help does not answer the question; only the later No click ends it, returning 7.
        QCOMPARE(prompter.AskYesNo(Prompter::Confirmation, QStringLiteral("Exit?"), topic), 7);
        QVERIFY(openAfterHelp);
        QCOMPARE(topics, QStringList{shown});
    }

    void longMessageIsNotCutOff()
    {
        TDynaMess dialog;
        // Eight copies of a long sentence force the label to wrap over many lines.
        const QString text =
            QStringLiteral("Tollbeam couldn't locate any valid dialup accounts on your system. ")
                .repeated(8);
        dialog.Prepare(TDynaMess::VariantYesNoOptOut, Prompter::Information, text);
        dialog.show();
        auto *message = dialog.findChild<QLabel *>(QStringLiteral("MessageLabel"));
        // The label must be at least as tall as its wrapped text needs at its width, so no line is
        // cut; the dialog grows past 216 in height but keeps its 393 width.
        QVERIFY(message->height() >= message->heightForWidth(message->width()));
        QVERIFY(dialog.height() > 216);
        QCOMPARE(dialog.width(), 393);
        // The box and the buttons move down with the text, below it.
        auto *box = dialog.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        // The box must start at or below the text, and the Yes button must start below the box.
        QVERIFY(box->geometry().top() >= message->geometry().bottom());
        QVERIFY(Button(&dialog, "ButtonYes")->mapTo(&dialog, QPoint(0, 0)).y() >
                box->geometry().bottom());
    }

    void shadeColour_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QColor>("expected");
        // Each channel gets delta added and is clamped to 0..255, alpha untouched: 5 - 9 gives 0,
        // 100 - 9 gives 91, 250 + 9 gives 255.
        QTest::newRow("button face -9") << QColor(240, 240, 240) << -9 << QColor(231, 231, 231);
        QTest::newRow("clamped at 0") << QColor(5, 100, 8) << -9 << QColor(0, 91, 0);
        QTest::newRow("clamped at 255") << QColor(250, 10, 246) << 9 << QColor(255, 19, 255);
        QTest::newRow("alpha kept")
            << QColor(100, 100, 100, 128) << 20 << QColor(120, 120, 120, 128);
    }
    void shadeColour()
    {
        QFETCH(QColor, colour);
        QFETCH(int, delta);
        QFETCH(QColor, expected);
        QCOMPARE(ShadeColour(colour, delta), expected);
    }

    // Every bundled name must render a non-null 24 px pixmap with at least one pixel that is not
    // fully transparent; the failure message names the icon.
    void bundledIconsLoad()
    {
        const QStringList names{"tollbeam",
                                "nettimer",
                                "hotweb",
                                "dnc",
                                "trace",
                                "ping",
                                "datetime",
                                "nslookup",
                                "connect",
                                "disconnect",
                                "provider",
                                "alarms",
                                "users",
                                "newdialup",
                                "tariffs",
                                "settings",
                                "small",
                                "help",
                                "website",
                                "mail",
                                "new",
                                "open",
                                "save",
                                "saveas",
                                "arrow-down",
                                "tray-online",
                                "tray-offline",
                                "dialog-warning",
                                "dialog-error",
                                "dialog-information",
                                "dialog-question",
                                "scroll-up",
                                "scroll-down"};
        for (const QString &name : names) {
            const QImage image = TollbeamIcon(name).pixmap(QSize(24, 24)).toImage();
            QVERIFY2(!image.isNull(), qPrintable(name));
            // Something is drawn: not every pixel is transparent.
            bool drawn = false;
            // The scan stops at the first pixel with non-zero alpha.
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) != 0;
            QVERIFY2(drawn, qPrintable(name));
        }
        // A theme name the theme lacks falls back to our own icon.
        QVERIFY(!TollbeamIcon(QStringLiteral("help"), QStringLiteral("no-such-theme-icon-x"))
                     .pixmap(QSize(16, 16))
                     .isNull());
    }
};

// QTEST_MAIN creates the QApplication that the widgets need; the moc include supplies the
// meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(TestDynaMess)
#include "tst_dynamess.moc"
