/*
 * Renders a list of text lines onto a printer from top to bottom, starting a new page whenever the
 * next line would pass the bottom of the printable area. Each line is split at tabs, and each
 * field is drawn at the next tab stop after the end of the field before it.
 */
#include "gui/calllog/reportprinter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <cmath>

bool PrintReportLines(QPrinter &printer, const QStringList &lines)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QFontMetricsF metrics(painter.font(), &printer);
    const qreal lineHeight = metrics.lineSpacing();
    const qreal ascent = metrics.ascent();
    const qreal pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    // Tab stops every eight digit widths; a tab always moves to the next stop.
    const qreal tab = metrics.horizontalAdvance(QLatin1Char('0')) * 8;

    qreal y = 0;
    bool ok = true;
    for (const QString &line : lines) {
        // The y > 0 test makes sure the first line on each page is always drawn, so a line taller
        // than a page cannot cause an endless run of empty pages.
        if (y > 0 && y + lineHeight > pageHeight) {
            if (!printer.newPage()) {
                ok = false;
                break;
            }
            y = 0;
        }
        qreal x = 0;
        const QStringList fields = line.split(u'\t');
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                x = (std::floor(x / tab) + 1) * tab;
            if (!fields[i].isEmpty()) {
                painter.drawText(QPointF(x, y + ascent), fields[i]);
                x += metrics.horizontalAdvance(fields[i]);
            }
        }
        y += lineHeight;
    }
    if (!painter.end())
        ok = false;
    // The result is false if end() fails or if the printer is left in its error state.
    return ok && printer.printerState() != QPrinter::Error;
}
