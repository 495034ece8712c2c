#include "app/toolbar_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <utility>
#include <vector>

namespace ktv
{

namespace
{

    constexpr int kSize = 24;
    const QColor kInk(40, 40, 48);
    const QColor kBoardGreen(30, 120, 60);
    const QColor kCopper(212, 160, 60);

    using Painter = std::function<void(QPainter&)>;

    QPixmap draw(const Painter& paint)
    {
        QPixmap pixmap(kSize, kSize);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        return pixmap;
    }

    void pen(QPainter& p, const QColor& color, double width = 1.5)
    {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }

    void page(QPainter& p)
    {
        QPainterPath path;
        path.moveTo(5, 2);
        path.lineTo(14, 2);
        path.lineTo(19, 7);
        path.lineTo(19, 22);
        path.lineTo(5, 22);
        path.closeSubpath();
        pen(p, kInk);
        p.setBrush(Qt::white);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({ QPointF(14, 2), QPointF(14, 7), QPointF(19, 7) }));
    }

    void folder(QPainter& p)
    {
        pen(p, QColor(150, 110, 20));
        p.setBrush(QColor(240, 196, 70));
        p.drawRect(QRectF(2, 7, 20, 14));
        p.drawRect(QRectF(2, 4, 8, 3));
    }

    void disk(QPainter& p)
    {
        pen(p, QColor(20, 50, 110));
        p.setBrush(QColor(50, 100, 190));
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 6));
        p.setBrush(QColor(210, 210, 220));
        p.drawRect(QRectF(6, 13, 12, 8));
    }

    void crossHair(QPainter& p, const QColor& color)
    {
        pen(p, color, 1.6);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 12), 7, 7);
        p.drawLine(QPointF(12, 1), QPointF(12, 8));
        p.drawLine(QPointF(12, 16), QPointF(12, 23));
        p.drawLine(QPointF(1, 12), QPointF(8, 12));
        p.drawLine(QPointF(16, 12), QPointF(23, 12));
    }

    void letter(QPainter& p, const QString& text, const QColor& color, const QRectF& box, int px)
    {
        QFont font(QStringLiteral("Sans"));
        font.setPixelSize(px);
        font.setBold(true);
        p.setFont(font);
        p.setPen(color);
        p.drawText(box, Qt::AlignCenter, text);
    }

    void house(QPainter& p)
    {
        pen(p, QColor(110, 50, 30));
        p.setBrush(QColor(200, 80, 50));
        p.drawPolygon(QPolygonF({ QPointF(2, 12), QPointF(12, 3), QPointF(22, 12) }));
        p.setBrush(QColor(245, 235, 210));
        p.drawRect(QRectF(5, 12, 14, 10));
        p.setBrush(QColor(110, 70, 40));
        p.drawRect(QRectF(10, 15, 4, 7));
    }

    void badge(QPainter& p, const QColor& fill, const QString& text)
    {
        pen(p, fill.darker(150));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(2, 2, 20, 20), 4, 4);
        letter(p, text, Qt::white, QRectF(2, 2, 20, 20), 14);
    }

    void gear(QPainter& p)
    {
        pen(p, kInk, 1.2);
        p.setBrush(QColor(150, 155, 165));
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45.0);
            p.drawRect(QRectF(-2, -11, 4, 5));
            p.restore();
        }
        p.drawEllipse(QPointF(12, 12), 7, 7);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
    }

    void board(QPainter& p)
    {
        pen(p, kBoardGreen.darker(150));
        p.setBrush(kBoardGreen);
        p.drawRect(QRectF(2, 4, 20, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(kCopper);
        for (int i = 0; i < 4; ++i) {
            p.drawRect(QRectF(5 + i * 4, 7, 2, 3));
            p.drawRect(QRectF(5 + i * 4, 14, 2, 3));
        }
        pen(p, kCopper, 1);
        p.drawLine(QPointF(6, 10), QPointF(6, 14));
        p.drawLine(QPointF(14, 10), QPointF(18, 14));
    }

    void listLines(QPainter& p)
    {
        pen(p, kInk);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 18, 18));
        for (int i = 0; i < 4; ++i) {
            pen(p, i == 1 ? QColor(200, 40, 40) : QColor(40, 140, 60), 2);
            p.drawPoint(QPointF(6.5, 7 + i * 4));
            pen(p, kInk, 1.2);
            p.drawLine(QPointF(9, 7 + i * 4), QPointF(18, 7 + i * 4));
        }
    }

    void signatureCurve(QPainter& p, const QColor& screen, const QColor& trace)
    {
        pen(p, kInk);
        p.setBrush(screen);
        p.drawRect(QRectF(2, 2, 20, 20));
        pen(p, trace.lighter(160), 0.8);
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        QPainterPath curve;
        curve.moveTo(4, 19);
        curve.cubicTo(10, 18, 9, 13, 12, 12);
        curve.cubicTo(15, 11, 14, 6, 20, 5);
        pen(p, trace, 1.8);
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
    }

    void schematic(QPainter& p)
    {
        pen(p, kInk);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 3, 20, 18));
        pen(p, QColor(30, 60, 160), 1.4);
        p.drawPolyline(
            QPolygonF({ QPointF(4, 12), QPointF(7, 12), QPointF(8.5, 8), QPointF(10.5, 16),
                QPointF(12.5, 8), QPointF(14.5, 16), QPointF(16, 12), QPointF(20, 12) }));
    }

    void camera(QPainter& p)
    {
        pen(p, kInk);
        p.setBrush(QColor(70, 75, 85));
        p.drawRoundedRect(QRectF(2, 7, 20, 13), 2, 2);
        p.drawRect(QRectF(8, 4, 8, 3));
        p.setBrush(QColor(120, 170, 230));
        p.drawEllipse(QPointF(12, 13.5), 4.5, 4.5);
    }

    void windows(QPainter& p, const std::vector<QRectF>& rects)
    {
        for (const QRectF& r : rects) {
            pen(p, kInk, 1.2);
            p.setBrush(Qt::white);
            p.drawRect(r);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(60, 110, 200));
            p.drawRect(QRectF(r.left(), r.top(), r.width(), 2.5));
        }
    }

    std::vector<std::pair<const char*, Painter>> pictures()
    {
        return {
            { "MDI_NewBoard", [](QPainter& p) { page(p); } },
            { "MDI_Open_KTVDatabase", [](QPainter& p) { folder(p); } },
            { "MDI_Save_KTVDatabase", [](QPainter& p) { disk(p); } },
            { "MDI_Prober_Align", [](QPainter& p) { crossHair(p, QColor(200, 40, 40)); } },
            { "MDI_Auto_Align",
                [](QPainter& p) {
                    crossHair(p, QColor(40, 120, 200));
                    letter(p, QStringLiteral("A"), QColor(40, 120, 200), QRectF(6, 6, 12, 12), 10);
                } },
            { "MDI_Prober_Home", [](QPainter& p) { house(p); } },
            { "MDI_Prober_FastHome",
                [](QPainter& p) { badge(p, QColor(30, 90, 190), QStringLiteral("P")); } },
            { "MDI_Prober_SafeFlyHeight",
                [](QPainter& p) {
                    pen(p, kBoardGreen, 2);
                    p.drawLine(QPointF(3, 20), QPointF(21, 20));
                    pen(p, QColor(200, 110, 20), 2);
                    p.drawLine(QPointF(12, 17), QPointF(12, 4));
                    p.drawPolyline(QPolygonF({ QPointF(7, 9), QPointF(12, 4), QPointF(17, 9) }));
                } },
            { "MDI_Prober_Options", [](QPainter& p) { gear(p); } },
            { "MDI_Board_View", [](QPainter& p) { board(p); } },
            { "MDI_TestList_View", [](QPainter& p) { listLines(p); } },
            { "MDI_Signature_View",
                [](QPainter& p) { signatureCurve(p, Qt::white, QColor(20, 140, 60)); } },
            { "MDI_Schematic_View", [](QPainter& p) { schematic(p); } },
            { "MDI_Camera_View", [](QPainter& p) { camera(p); } },
            { "MDI_Camera_On",
                [](QPainter& p) {
                    camera(p);
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(40, 190, 70));
                    p.drawEllipse(QPointF(19, 5), 3.5, 3.5);
                } },
            { "MDI_Camera_Off",
                [](QPainter& p) {
                    camera(p);
                    pen(p, QColor(210, 30, 30), 2.5);
                    p.drawLine(QPointF(4, 4), QPointF(20, 20));
                } },
            { "MDI_Camera_Size",
                [](QPainter& p) {
                    camera(p);
                    pen(p, Qt::white, 1.5);
                    p.drawLine(QPointF(10, 11.5), QPointF(14, 15.5));
                } },
            { "MDI_Layout_Default",
                [](QPainter& p) {
                    windows(p,
                        { QRectF(2, 3, 13, 7), QRectF(16, 3, 6, 7), QRectF(2, 11, 6, 10),
                            QRectF(9, 11, 13, 10) });
                } },
            { "MDI_Layout_Large",
                [](QPainter& p) {
                    windows(p, { QRectF(2, 3, 13, 18), QRectF(16, 3, 6, 7) });
                } },
            { "MDI_Layout_Cascade",
                [](QPainter& p) {
                    windows(
                        p, { QRectF(2, 2, 12, 10), QRectF(6, 7, 12, 10), QRectF(10, 12, 12, 10) });
                } },
            { "MDI_LiveInstrument",
                [](QPainter& p) { signatureCurve(p, QColor(20, 30, 30), QColor(60, 230, 90)); } },
            { "MDI_Visual_Compare",
                [](QPainter& p) {
                    windows(p, { QRectF(2, 5, 9, 14), QRectF(13, 5, 9, 14) });
                    pen(p, QColor(200, 40, 40), 1.5);
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(QPointF(17.5, 13), 2.5, 2.5);
                } },
            { "MDI_External_Instruments",
                [](QPainter& p) {
                    pen(p, kInk, 1.4);
                    p.setBrush(QColor(230, 230, 235));
                    p.drawRoundedRect(QRectF(6, 8, 12, 9), 2, 2);
                    pen(p, kInk, 2);
                    p.drawLine(QPointF(9, 8), QPointF(9, 3));
                    p.drawLine(QPointF(15, 8), QPointF(15, 3));
                    pen(p, QColor(30, 90, 190), 2);
                    p.drawLine(QPointF(12, 17), QPointF(12, 22));
                } },
            { "MDI_Set_LaserPointer_new1",
                [](QPainter& p) {
                    pen(p, kInk, 1.2);
                    p.setBrush(QColor(90, 90, 100));
                    p.drawRect(QRectF(2, 9, 9, 6));
                    pen(p, QColor(230, 20, 20), 1.6);
                    p.drawLine(QPointF(11, 12), QPointF(20, 12));
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(255, 40, 40));
                    p.drawEllipse(QPointF(20, 12), 2.5, 2.5);
                } },
            { "MDI_TouchScreen_View",
                [](QPainter& p) {
                    pen(p, kInk, 1.2);
                    p.setBrush(QColor(60, 65, 75));
                    p.drawRoundedRect(QRectF(3, 2, 18, 20), 2, 2);
                    p.setBrush(QColor(170, 210, 250));
                    p.drawRect(QRectF(5, 4, 14, 14));
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(240, 150, 60));
                    p.drawEllipse(QPointF(12, 11), 3, 3);
                } },
            { "MDI_Vorlo_Icon",
                [](QPainter& p) {
                    pen(p, QColor(20, 60, 130), 1.2);
                    p.setBrush(QColor(30, 90, 170));
                    p.drawEllipse(QPointF(12, 12), 10, 10);
                    letter(p, QStringLiteral("V"), Qt::white, QRectF(2, 2, 20, 20), 14);
                } },
        };
    }

    QPixmap lightBar(const QColor& color, const QString& text)
    {
        QPixmap pixmap(76, 18);
        pixmap.fill(color);
        if (!text.isEmpty()) {
            QPainter p(&pixmap);
            QFont font(QStringLiteral("Sans"));
            font.setPixelSize(12);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(pixmap.rect(), Qt::AlignCenter, text);
        }
        return pixmap;
    }

} // namespace

ImageList mainToolbarImages()
{
    ImageList list;
    for (const auto& [key, paint] : pictures())
        list.add(QString::fromLatin1(key), draw(paint));
    return list;
}

ImageList trafficLightImages()
{
    const QColor green(34, 177, 76);
    const QColor orange(255, 127, 39);
    const QColor red(236, 28, 36);
    ImageList list;
    list.add(QStringLiteral("GreenLight"), lightBar(green, QStringLiteral("IDLE")));
    list.add(QStringLiteral("OrangeLight"), lightBar(orange, QStringLiteral("BUSY")));
    list.add(QStringLiteral("RedLight"), lightBar(red, QStringLiteral("ERROR")));
    list.add(QStringLiteral("GreenLightWithoutText"), lightBar(green, {}));
    list.add(QStringLiteral("OrangeLightWithoutText"), lightBar(orange, {}));
    list.add(QStringLiteral("RedLightWithoutText"), lightBar(red, {}));
    return list;
}

} // namespace ktv
