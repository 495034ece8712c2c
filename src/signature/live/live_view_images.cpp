/*
 * Builds the live views' toolbar image list from a fixed table, one tile per key, drawn by
 * markTile with a short mark and its group's colour.
 */
#include "signature/live/live_view_images.h"

#include <QColor>

namespace ktv
{

ImageList liveViewImages()
{
    struct Tile {
        const char* key;
        const char* mark;
        QColor colour;
    };
    const QColor store(70, 110, 180), range(40, 140, 60), frequency(150, 110, 40),
        cycle(120, 90, 160);
    // All range keys share the range colour and all frequency keys the frequency colour. L and M
    // therefore appear in both groups and differ only by colour.
    const Tile tiles[]
        = { { "LASA_Replace_StoredSignature", "R", store }, { "LI_RangeJunction", "J", range },
              { "LI_RangeLogic", "Lg", range }, { "LI_RangeLow", "L", range },
              { "LI_RangeMedium", "M", range }, { "LI_RangeHigh", "H", range },
              { "LI_FreqLow", "L", frequency }, { "LI_FreqMedium", "M", frequency },
              { "LI_FreqHigh", "H", frequency }, { "LI_Cycle", "C", cycle } };
    ImageList images;
    for (const Tile& t : tiles)
        images.add(QString::fromLatin1(t.key), markTile(t.mark, t.colour));
    return images;
}

} // namespace ktv
