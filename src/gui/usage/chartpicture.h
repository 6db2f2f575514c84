#pragma once

#include <QString>

#include <optional>

class QGraphicsView;

// The kinds of picture a chart is exported as.
enum class ChartPictureKind
{
    Png, // the view as the screen shows it
    Svg, // drawn again as vectors
};

// The kind a file name asks for by its ending (any letter case), nothing
// for any other ending.
std::optional<ChartPictureKind> ChartPictureKindOf(const QString &path);

// Writes what the view shows to `path` (through a temporary file, so a
// failed write leaves any older file whole). Returns an empty string, or
// the reason it could not be written.
QString WriteChartPicture(QGraphicsView &view, const QString &path, ChartPictureKind kind,
                          const QString &title = {});
