/*
 * Supplies the main window's picture lists. The toolbar's pictures come from the compiled-in
 * resource through the command table, and the traffic lights are painted at run time.
 */
#include "app/toolbar_pictures.h"

#include "app/command_tables.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

// The pictures are resources of this static library: they join the program when first used.
static void initToolbarPictures()
{
    // Q_INIT_RESOURCE must be called outside any namespace, which is why this wrapper sits at file
    // scope.
    Q_INIT_RESOURCE(toolbar);
}

namespace ktv
{

namespace
{

    QPixmap lightBar(const QColor& color, const QString& text)
    {
        // Draws a 76 x 18 bar in the light's colour. Empty text leaves the bar plain, which gives
        // the three WithoutText variants.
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
    // The resource is registered before the command rows' pictures are looked up.
    initToolbarPictures();
    return imageListOf(mainToolbarCommands());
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
