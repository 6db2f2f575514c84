/*
 * Supplies the report's default outputs: the default printer, a print preview that renders the
 * lines through PrintReportLines, save dialogs for the text export and for the PDF fallback, and
 * direct PDF writing. Each dialog is window-modal and returns an empty string when cancelled,
 * which callers take as a cancel.
 */
#include "gui/calllog/reportoutput.h"

#include "gui/calllog/reportprinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("ReportOutput", text);
}

} // namespace

std::unique_ptr<QPrinter> DefaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer configured, the caller gets null and falls back to saving a PDF.
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

PrintResult PreviewAndPrint(QPrinter &printer, const QStringList &lines, QWidget *parent)
{
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowModality(Qt::WindowModal);
    // Starts true, so an accepted preview that never asked for a paint still reports Printed.
    bool ok = true;
    // The preview paints into its own pages; only the last paint (the one
    // for the printer, when the user prints) decides.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&lines, &ok](QPrinter *target) { ok = PrintReportLines(*target, lines); });
    // A rejected preview reports Cancelled, whatever the paints returned.
    if (preview.exec() != QDialog::Accepted)
        return PrintResult::Cancelled;
    return ok ? PrintResult::Printed : PrintResult::Failed;
}

QString AskExportFile(QWidget *parent)
{
    QFileDialog dialog(parent, Tr("Save log to"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({Tr("Text file (*.txt)"), Tr("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string when no file is selected, which reads as a cancel.
    return dialog.selectedFiles().value(0);
}

QString AskPdfFile(QWidget *parent)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(parent, Tr("No printer: save the report as PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({Tr("PDF file (*.pdf)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QDir(folder).filePath(Tr("Tollbeam call log.pdf")));
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

bool SaveReportAsPdf(const QString &path, const QStringList &lines)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    // An empty or missing file counts as a failure, even when PrintReportLines returned true.
    return PrintReportLines(pdf, lines) && QFileInfo(path).size() > 0;
}
