#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class QWidget;

// The default printer, or null when the computer has none.
std::unique_ptr<QPrinter> DefaultPrinter();

enum class PrintResult
{
    Printed,
    Cancelled,
    Failed,
};

// Shows the report's pages as the printer will print them; the user prints
// from there.
PrintResult PreviewAndPrint(QPrinter &printer, const QStringList &lines, QWidget *parent);

// Asks where to save the call-log export ("Save log to"); empty when
// cancelled.
QString AskExportFile(QWidget *parent);

// Asks where to save the report as PDF when there is no printer; empty when
// cancelled. Offers the documents folder.
QString AskPdfFile(QWidget *parent);

// Prints the lines into a PDF file at `path`. False when it cannot be written.
bool SaveReportAsPdf(const QString &path, const QStringList &lines);
