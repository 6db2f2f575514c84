/*
 * Turns a chart view into PNG or SVG bytes in memory and writes them to a file; the file's ending
 * picks the kind.
 */
#include "gui/usage/chartpicture.h"

#include "base/core/filewrite.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("ChartPicture", text);
}

QByteArray PngBytes(QGraphicsView &view)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // grab renders the widget as it is shown on screen; if nothing is saved the array stays empty,
    // which the caller reports.
    view.grab().save(&buffer, "PNG");
    return bytes;
}

QByteArray SvgBytes(QGraphicsView &view, const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = view.viewport()->size();
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    QPainter painter(&svg);
    // Draws the viewport's whole area into the SVG at the viewport's size; ending the painter
    // before returning lets the generator finish writing.
    view.render(&painter, QRectF(QPointF(0, 0), size), view.viewport()->rect());
    painter.end();
    return bytes;
}

} // namespace

std::optional<ChartPictureKind> ChartPictureKindOf(const QString &path)
{
    // Only the last suffix counts: a.b.SVG gives Svg, and chart.png.bak gives nothing.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"png")
        return ChartPictureKind::Png;
    if (suffix == u"svg")
        return ChartPictureKind::Svg;
    return std::nullopt;
}

QString WriteChartPicture(QGraphicsView &view, const QString &path, ChartPictureKind kind,
                          const QString &title)
{
    const QByteArray bytes = kind == ChartPictureKind::Png ? PngBytes(view) : SvgBytes(view, title);
    if (bytes.isEmpty())
        return Tr("the picture could not be made");
    return WriteFileWhole(path, bytes, false).Reason;
}
