/*
 * Paints the bookmark manager's 16-pixel pictures in code: folder pictures, marker icons and the
 * two faces of the grid's "Go" button. Each public function wraps its argument into range and
 * paints on a transparent pixmap with antialiasing. It keeps the result in a function-local static
 * cache, so each picture is painted once per process. Folder pictures and markers share one colour
 * palette, and a marker's number picks both a colour and a shape.
 */
#include "gui/hotweb/hotwebicons.h"

#include "base/hotweb/hotwebcollection.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

constexpr int Size = 16;

// One colour per folder picture and per marker column.
QColor Palette(int index)
{
    // Holds FolderIconCount entries. The wrap below keeps negative or large indexes in range: with
    // 11 entries, -1 maps to 10 and 12 maps to 1.
    static const QRgb colours[FolderIconCount] = {0xE8B830, 0x3C78D8, 0xD84A3C, 0x3CA858,
                                                  0x8E5CC8, 0xE8862C, 0x2CA8B8, 0xC84C98,
                                                  0x7A7A7A, 0x8C6A3C, 0x98C83C};
    return QColor::fromRgb(
        colours[((index % FolderIconCount) + FolderIconCount) % FolderIconCount]);
}

QPixmap Blank()
{
    // Starts transparent so the corners a shape leaves unpainted show the widget behind it.
    QPixmap p(Size, Size);
    p.fill(Qt::transparent);
    return p;
}

QPainterPath Star(QPointF centre, double outer, double inner, int points)
{
    // Alternates outer and inner radius over 2*points vertices, stepping pi/points from straight
    // up; for points 5 that is 10 vertices 36 degrees apart, with the tips on the even steps.
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + i * M_PI / points;
        const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QPainterPath MarkerShape(int shape)
{
    QPainterPath p;
    const QPointF c(7.5, 7.5);
    // Shape numbers 0 to 10 each have a case; any other number falls to the default shape.
    switch (shape) {
    case 0:
        p.addEllipse(c, 6, 6);
        break;
    case 1:
        p.addRect(2, 2, 11, 11);
        break;
    case 2:
        p.addPolygon(QPolygonF({{7.5, 1}, {14, 7.5}, {7.5, 14}, {1, 7.5}}));
        break;
    case 3:
        p.addPolygon(QPolygonF({{7.5, 1.5}, {14, 13.5}, {1, 13.5}}));
        break;
    case 4:
        p.addPolygon(QPolygonF({{1, 1.5}, {14, 1.5}, {7.5, 13.5}}));
        break;
    case 5:
        p = Star(c, 7, 3, 5);
        break;
    case 6:
        p.addRect(5.5, 1, 4, 13);
        p.addRect(1, 5.5, 13, 4);
        break;
    case 7:
        p.addRoundedRect(1.5, 4, 12, 7, 3, 3);
        break;
    case 8:
        p.addEllipse(c, 6, 6);
        p.addEllipse(c, 3, 3);
        break;
    case 9:
        p = Star(c, 7, 4.5, 8);
        break;
    case 10:
        p.addPolygon(QPolygonF({{1, 7.5}, {9, 1}, {9, 5}, {14, 5}, {14, 10}, {9, 10}, {9, 14}}));
        break;
    default:
        p.addRect(2, 6, 11, 3);
        p.addEllipse(QPointF(7.5, 3), 2, 2);
        p.addEllipse(QPointF(7.5, 12), 2, 2);
        break;
    }
    // Odd-even fill leaves the overlap of two subpaths unfilled, which turns the two circles of
    // shape 8 into a ring.
    p.setFillRule(Qt::OddEvenFill);
    return p;
}

} // namespace

QIcon FolderImage(int icon, bool open)
{
    static QHash<int, QIcon> cache;
    const int index = ((icon % FolderIconCount) + FolderIconCount) % FolderIconCount;
    // Closed and open pictures of one colour get separate keys: colour 3 is stored under 6 when
    // closed and 7 when open.
    const int key = index * 2 + (open ? 1 : 0);
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = Palette(index);
    painter.setPen(colour.darker(170));
    painter.setBrush(colour.darker(115));
    // The back of the folder and its tab are drawn first, then the front face over them; the open
    // face is a slanted, lighter quadrilateral.
    painter.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 1, 1);
    painter.drawRect(QRectF(1.5, 2.5, 5, 2));
    painter.setBrush(open ? colour.lighter(135) : colour);
    if (open)
        painter.drawPolygon(QPolygonF({{4, 7}, {15, 7}, {12.5, 13.5}, {1.5, 13.5}}));
    else
        painter.drawRect(QRectF(1.5, 5.5, 13, 8));
    // The painter has to finish before the pixmap is copied into the icon.
    painter.end();
    return *cache.insert(key, QIcon(pixmap));
}

QIcon MarkerImage(int marker)
{
    static QHash<int, QIcon> cache;
    const int index = ((marker % MarkerIconCount) + MarkerIconCount) % MarkerIconCount;
    const auto found = cache.constFind(index);
    if (found != cache.cend())
        return *found;
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The marker number is read as colour plus FolderIconCount times shape. With 11 colours,
    // marker 25 is colour 3 in shape 2.
    const QColor colour = Palette(index % FolderIconCount);
    painter.setPen(colour.darker(160));
    painter.setBrush(colour);
    painter.drawPath(MarkerShape(index / FolderIconCount));
    painter.end();
    return *cache.insert(index, QIcon(pixmap));
}

QIcon GoImage(bool pressed)
{
    static QIcon faces[2];
    // A null icon marks a face that has not been painted yet; the pressed and unpressed faces are
    // cached separately.
    QIcon &face = faces[pressed ? 1 : 0];
    if (!face.isNull())
        return face;
    QPixmap pixmap = Blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor green(0x2C, 0xA0, 0x48);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pressed ? green.darker(130) : green);
    // The pressed face is darker and a pixel shorter at top and bottom, so the button looks pushed
    // in.
    painter.drawPolygon(QPolygonF({{3, pressed ? 3.0 : 2.0}, {14, 8}, {3, pressed ? 13.0 : 14.0}}));
    painter.end();
    face = QIcon(pixmap);
    return face;
}
