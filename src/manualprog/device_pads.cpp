/*
 * Lays out the preview pins of a manual-programming device, turns and mirrors them, and turns
 * captured prober points into pads and test points for the board model. Every operation shares one
 * DeviceWork: layouts and component loads refill DevicePads and DeviceTestPoints, while rotation
 * and flips move those positions in place and record DeviceRotation and the flip flags, which the
 * Reapply functions replay. A build happens in two steps: MP_Build_Device or MP_Build_Copy
 * produces a DeviceBuild without touching the board, and a refused build comes back empty.
 * MP_Add_Build then appends the pads, their test points and any alignment points. Nets of built
 * pads run on from the board's pad count, one net per pad.
 */
#include "manualprog/device_pads.h"

#include "database/board_query.h"
#include "platform/compat/numbers.h"
#include "testpoints/new_test_point.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace ktv
{

namespace
{

    // Rotation converts the step to radians with this constant and converts back with it, so
    // DeviceRotation stays in degrees.
    constexpr double kRadiansPerDegree = 0.0174533;

    // Rounds half to even and narrows the result to int16. A value above the range becomes 32767,
    // while a value below it, or NaN (which fails both comparisons), becomes 0: 40000 gives 32767
    // and -40000 gives 0.
    std::int16_t rounded16(double v)
    {
        const double r = roundHalfEven(v);
        if (!(r >= std::numeric_limits<std::int16_t>::min()
                && r <= std::numeric_limits<std::int16_t>::max()))
            return r > 0 ? std::numeric_limits<std::int16_t>::max() : 0;
        return static_cast<std::int16_t>(r);
    }

    // The layer text is read as a number and rounded into a layer code; MP_Add_Build sends access
    // 0 to the all-layers side.
    LayerCode layerAccess(std::string_view layerText)
    {
        return rounded16(Val(layerText));
    }

    // The automatic pad size of a row with the given step.
    void automaticSize(
        std::int16_t shape, double stepX, double stepY, std::int16_t& sizeX, std::int16_t& sizeY)
    {
        // Only a request for the automatic size (both 9999) is filled in; a size that was given is
        // kept as it is.
        if (sizeX != 9999 || sizeY != 9999)
            return;
        // The row runs along whichever axis has the larger step, and the narrow size is 60% of
        // that step, so a step of 100 gives 60. A result under 2 or over 200, including the zero
        // step of a single pin, falls back to 50.
        const bool alongX = std::abs(stepX) >= std::abs(stepY);
        const double s = alongX ? std::abs(stepX) : std::abs(stepY);
        double size = roundHalfEven(0.6 * s);
        if (size < 2 || size > 200)
            size = 50;
        const auto narrow = static_cast<std::int16_t>(size);
        // Round and square pads take only an X size. Rectangles are three times as long across the
        // row as along it. Any other shape code leaves both sizes at 9999.
        if (shape == 1 || shape == 2) {
            sizeX = narrow;
            sizeY = 0;
        } else if (shape == 6) {
            if (alongX) {
                sizeX = narrow;
                sizeY = static_cast<std::int16_t>(3 * narrow);
            } else {
                sizeY = narrow;
                sizeX = static_cast<std::int16_t>(3 * narrow);
            }
        }
    }

    // One exchange of two positions: the lower one passes through a whole number.
    void exchange(GrowableTable<PadRecord>& pads, std::int32_t lower, std::int32_t higher)
    {
        // Only the positions move, so each record keeps its pin number, net and sizes.
        PadRecord& a = pads[static_cast<std::size_t>(lower)];
        PadRecord& b = pads[static_cast<std::size_t>(higher)];
        // The lower record's coordinates are rounded half-even as they move to the higher index.
        const double x = roundHalfEven(a.X);
        const double y = roundHalfEven(a.Y);
        a.X = b.X;
        a.Y = b.Y;
        b.X = x;
        b.Y = y;
    }

    // Half the device's pins (the pins of one row of two) and whether both rows are there.
    std::optional<std::int32_t> rowLength(const DeviceWork& work, const DevicePanelTexts& texts)
    {
        // The panel's pin count is rounded and must lie between 0 and twice the number of device
        // pads; a count outside that range, or NaN, gives no result. Integer halving drops an odd
        // pin, so 15 gives 7.
        const double n = roundHalfEven(Val(texts.pinCount));
        if (!(n >= 0 && n <= 2.0 * work.DevicePads.count()))
            return std::nullopt;
        return static_cast<std::int32_t>(n) / 2;
    }

    // Exchanges each pin of the first row with its mirror in the second row, so with h 4 the pairs
    // are 0↔7, 1↔6, 2↔5 and 3↔4, and every pin moves to the opposite row.
    void swapRows(DeviceWork& work, std::int32_t h)
    {
        for (std::int32_t i = 0; i < h; ++i)
            exchange(work.DevicePads, i, 2 * h - 1 - i);
    }

    // Reverses the positions from first to last by adjacent exchanges. Each pass carries the
    // position at first up to end, and then end moves down by one. For example, p0 p1 p2 p3
    // becomes p3 p2 p1 p0 after 3 + 2 + 1 exchanges.
    void reverseRange(DeviceWork& work, std::int32_t first, std::int32_t last)
    {
        for (std::int32_t end = last; end > first; --end)
            for (std::int32_t i = first; i < end; ++i)
                exchange(work.DevicePads, i, i + 1);
    }

    // Each row is reversed on its own: indices 0..h-1, then h..2h-1.
    void reverseRows(DeviceWork& work, std::int32_t h)
    {
        reverseRange(work, 0, h - 1);
        reverseRange(work, h, 2 * h - 1);
    }

    // SOIC and DIL can always be flipped. A copied device can be flipped only when its pins show
    // exactly one step along a single axis, which MP_Get_RowDirection reports as -1 or 1.
    bool canFlip(const DeviceWork& work)
    {
        const std::string& type = work.Settings.DeviceType;
        if (type == "SOIC" || type == "DIL")
            return true;
        if (type == "Copy") {
            const int direction = MP_Get_RowDirection(work);
            return direction == -1 || direction == 1;
        }
        return false;
    }

    // Flip X (`acrossX`) or Flip Y.
    bool flip(DeviceWork& work, const DevicePanelTexts& texts, bool acrossX)
    {
        // Every refusal returns before any pad or flag changes.
        if (!canFlip(work))
            return false;
        const auto h = rowLength(work, texts);
        // This is the index of the last pin of the first row, so 8 pins give 3. It must lie inside
        // DevicePads, so that the comparison below reads pads that exist.
        const double jValue = roundHalfEven(Val(texts.pinCount) / 2 - 1);
        if (!h || *h == 0 || !(jValue >= 0 && jValue < work.DevicePads.count()))
            return false;
        const auto j = static_cast<std::size_t>(jValue);
        const PadRecord& first = work.DevicePads[0];
        const PadRecord& last = work.DevicePads[j];
        // The first row lies along Y when pins 1 and j differ more in Y than in X.
        const bool rowAlongY = std::abs(first.Y - last.Y) > std::abs(first.X - last.X);
        // Mirroring across the gap between the rows trades the rows, and mirroring along the rows
        // reverses each row. For example, with rows along Y a Flip X makes rowAlongY equal
        // acrossX, so the rows swap.
        if (rowAlongY == acrossX)
            swapRows(work, *h);
        else
            reverseRows(work, *h);
        std::int16_t& flag = acrossX ? work.DeviceFlippedX : work.DeviceFlippedY;
        // Each successful flip toggles the flag between 0 and -1, so two flips on the same axis
        // clear it.
        flag = flag == 0 ? -1 : 0;
        return true;
    }

    // Each pad gets its own net, named MP_NET_ followed by the number. It has no hole, is plated,
    // has no rotation and has status 0.
    PadRecord devicePad(std::string_view component, std::string_view package, std::int32_t net,
        std::int32_t pin, LayerCode access, double x, double y, std::int16_t shape, double sizeX,
        double sizeY)
    {
        PadRecord pad;
        pad.OpCode = "317";
        pad.NetNumber = net;
        pad.NetName = "MP_NET_" + std::to_string(net);
        pad.Component = component;
        pad.Pin = std::to_string(pin);
        pad.PackageDescription = package;
        pad.MidnetPoint = " ";
        pad.HoleSize = 0;
        pad.Plated = "P";
        pad.Access = access;
        pad.X = x;
        pad.Y = y;
        pad.FeatureShape = shape;
        pad.FeatureSizeX = sizeX;
        pad.FeatureSizeY = sizeY;
        pad.FeatureRotation = 0;
        pad.Status = 0;
        return pad;
    }

    // The rows of a construction, gathered before anything is added.
    class RowBuilder
    {
    public:
        // Pads go into build.pads together with a matching withTestPoint flag, and their nets
        // continue from padCount.
        RowBuilder(DeviceBuild& build, std::int32_t padCount, LayerCode access, bool testPoints)
            : build_(build)
            , padCount_(padCount)
            , access_(access)
            , testPoints_(testPoints)
        {
        }

        // MP_Add_PadRow: `count` pins numbered from `firstPin`, evenly from start to end.
        void row(std::string_view component, std::string_view package, std::int32_t count,
            std::int32_t firstPin, CapturedPoint start, CapturedPoint end, std::int16_t shape,
            double sizeX, double sizeY)
        {
            // A row with no pins adds nothing and cannot refuse.
            if (count <= 0)
                return;
            // The last pin number must fit an int16 field, and the first pin number must not be
            // negative.
            if (firstPin + count - 1 > std::numeric_limits<std::int16_t>::max() || firstPin < 0)
                refuse("The pin numbers of the device do not fit the pin field.");
            if (count > 1 && start.X == end.X && start.Y == end.Y)
                refuse("The first and last pin of a row were saved at the same place, so the "
                       "pins of the row have no spacing.");
            if (!std::isfinite(start.X) || !std::isfinite(start.Y) || !std::isfinite(end.X)
                || !std::isfinite(end.Y))
                refuse("A saved pin position is not a number.");
            // A refusal does not stop the row, which is still laid out; MP_Build_Device drops the
            // whole build afterwards. Pins are spaced evenly from the first to the last, so 5 pins
            // from (0,0) to (0,400) step 100 in Y, and a single pin has step 0 and sits at start.
            const double stepX = count > 1 ? (end.X - start.X) / (count - 1) : 0;
            const double stepY = count > 1 ? (end.Y - start.Y) / (count - 1) : 0;
            double x = start.X;
            double y = start.Y;
            for (std::int32_t pin = firstPin; pin < firstPin + count; ++pin) {
                // Nets run on from the board's pad count across every row of the build, so with
                // padCount 120 the first pad gets net 121 and the next gets 122.
                const auto net = padCount_ + static_cast<std::int32_t>(build_.pads.size()) + 1;
                build_.pads.push_back(
                    devicePad(component, package, net, pin, access_, x, y, shape, sizeX, sizeY));
                // One flag per pad keeps withTestPoint the same length as pads, and MP_Add_Build
                // indexes the two together.
                build_.withTestPoint.push_back(testPoints_);
                x += stepX;
                y += stepY;
            }
        }

        // The first reason is kept and later ones are dropped.
        void refuse(std::string reason)
        {
            if (refusal_.empty())
                refusal_ = std::move(reason);
        }
        const std::string& refusal() const { return refusal_; }

    private:
        DeviceBuild& build_;
        std::int32_t padCount_;
        LayerCode access_;
        bool testPoints_;
        std::string refusal_;
    };

} // namespace

// Empties both the device pads and their test points before a new layout or load.
void MP_Reset_LocalArrays(DeviceWork& work)
{
    work.DevicePads.clear();
    work.DeviceTestPoints.clear();
}

// sizeX and sizeY are settled once, before the loop, so every pin of the row shares one size, and
// the caller gets that size back.
void MP_Generate_PreviewPins(DeviceWork& work, std::int16_t count, std::int16_t firstPin, double x1,
    double y1, double x2, double y2, std::int16_t shape, std::int16_t& sizeX, std::int16_t& sizeY,
    LayerCode access)
{
    double stepX = 0;
    double stepY = 0;
    if (count >= 2) {
        stepX = (x2 - x1) / (count - 1);
        stepY = (y2 - y1) / (count - 1);
    }
    automaticSize(shape, stepX, stepY, sizeX, sizeY);
    double x = x1;
    double y = y1;
    for (std::int32_t pin = firstPin; pin < firstPin + count; ++pin) {
        // Preview pins belong to no net yet.
        PadRecord pad = devicePad(work.Settings.ComponentName, work.Settings.PackageDescription, 0,
            pin, access, x, y, shape, sizeX, sizeY);
        pad.NetName = "0";
        work.DevicePads.append(pad);
        // Alignment pins get no test point, so for Align DeviceTestPoints ends up shorter than
        // DevicePads.
        if (work.Settings.DeviceType != "Align") {
            TestPointRecord tp;
            tp.X = x;
            tp.Y = y;
            work.DeviceTestPoints.append(tp);
        }
        x += stepX;
        y += stepY;
    }
}

bool MP_Layout_Preview(DeviceWork& work, const DevicePanelTexts& texts, bool alignmentDefined)
{
    const std::string& type = work.Settings.DeviceType;
    const double t = Val(texts.pinCount);
    const std::int16_t n = rounded16(t);
    // n comes from the panel text at the time of the call, while N is the stored pin count from
    // the settings; each type uses one or the other.
    const std::int16_t N = work.Settings.PinCount;
    const LayerCode access = layerAccess(texts.layer);
    const std::int16_t shape = MP_PadShape_Code(work.Settings.PadShape);
    // Every row asks for the automatic size and narrows its count and first pin through rounded16,
    // so a count above 32767 becomes 32767 and a negative count becomes 0.
    auto row
        = [&](std::int32_t count, std::int32_t first, double x1, double y1, double x2, double y2) {
              std::int16_t sx = 9999;
              std::int16_t sy = 9999;
              MP_Generate_PreviewPins(
                  work, rounded16(count), rounded16(first), x1, y1, x2, y2, shape, sx, sy, access);
          };
    if (type == "Align") {
        // When the alignment is already defined nothing is reset, so the previous preview stays
        // and false is returned.
        if (alignmentDefined)
            return false;
        MP_Reset_LocalArrays(work);
        // Each row starts and ends at one point, so all of its pins stack there. The three places
        // are the origin, 500 to its right, and 500 × N above it.
        row(n, 1, 0, 0, 0, 0);
        row(n, 1, 500, 0, 500, 0);
        row(n, 1, 0, 500.0 * N, 0, 500.0 * N);
    } else if (type == "SP") {
        MP_Reset_LocalArrays(work);
        row(n, 1, 0, 500.0 * N, 0, 500.0 * N);
    } else if (type == "SOIC" || type == "DIL") {
        MP_Reset_LocalArrays(work);
        // Each row has m pins. The gap w between rows is 100m divided by a factor that grows with
        // m; for example, 14 pins give m 7, factor 1.5 and w ≈ 466.7.
        const double m = roundHalfEven(t / 2);
        const double d = m > 8 ? 2 : m >= 6 ? 1.5 : m >= 4 ? 1 : 0.5;
        const double w = 100 * m / d;
        const auto rowPins = static_cast<std::int32_t>(m);
        // Pin 1 is at the top of the left row, and numbering counts down to the origin. The second
        // row starts at round(t/2 + 1) at the bottom right and counts upward, so numbering runs
        // round the device.
        row(rowPins, 1, 0, 100 * m, 0, 0);
        row(rowPins, static_cast<std::int32_t>(roundHalfEven(t / 2 + 1)), w, 0, w, 100 * m);
    } else if (type == "SIL") {
        MP_Reset_LocalArrays(work);
        // SIL spreads the stored count from (0, 100N) down to the origin, so the step is
        // 100N/(N-1) rather than exactly 100.
        row(N, 1, 0, 100.0 * N, 0, 0);
    } else if (type == "QFP") {
        const std::int16_t position = work.Settings.QFPPin1Position;
        // A pin-1 position other than 1 (middle) or 2 (corner) returns true and leaves the preview
        // untouched.
        if (position != 1 && position != 2)
            return true;
        MP_Reset_LocalArrays(work);
        // The side counts are read from the panel and written into the settings, and
        // MP_Build_Device later reads them from there for its QFP rows.
        const std::int16_t P = fieldValue16(texts.qfpPin1Side);
        const std::int16_t A = fieldValue16(texts.qfpAdjSide);
        work.Settings.QFPPin1SideCount = P;
        work.Settings.QFPAdjSideCount = A;
        const double p = P;
        const double a = A;
        // Four sides lie 200 outside the pin span: the left side runs downward, the bottom to the
        // right, the right side upward and the top to the left. Each row's numbering continues
        // from the row before.
        if (position == 2) {
            row(P, 1, -200, 100 * p, -200, 0);
            row(A, P + 1, 0, -200, 100 * a, -200);
            row(P, P + A + 1, 100 * a + 200, 0, 100 * a + 200, 100 * p);
            row(A, 2 * P + A + 1, 100 * a, 100 * p + 200, 0, 100 * p + 200);
        } else {
            // Pin 1 sits in the middle of the left side. First, h+1 pins run down from (-200,
            // 50p); the other three sides follow; the last h pins then finish the left side from
            // the top. For example, P 9 gives h 4: a first row of 5 pins from 450 down to 0 with
            // step 112.5, and a last row of 4 pins from 900 down to 562.5, for 2P + 2A pins in
            // all.
            const std::int32_t h = P / 2;
            row(h + 1, 1, -200, 50 * p, -200, 0);
            row(A, h + 2, 0, -200, 100 * a, -200);
            row(P, h + A + 2, 100 * a + 200, 0, 100 * a + 200, 100 * p);
            row(A, h + A + P + 2, 100 * a, 100 * p + 200, 0, 100 * p + 200);
            // s is the Y spacing of the first two device pads, which the closing left row reuses;
            // it is 0 when there are fewer than two pads.
            const double s = work.DevicePads.count() >= 2
                ? std::abs(work.DevicePads[0].Y - work.DevicePads[1].Y)
                : 0;
            row(h, h + 2 * A + P + 2, -200, 100 * p, -200, 100 * p - (h - 1) * s);
        }
    }
    return true;
}

double pinNumber(const PadRecord& pad)
{
    return Val(pad.Pin.view());
}

std::int32_t firstPinIndex(const GrowableTable<PadRecord>& pads)
{
    for (std::int32_t i = 0; i < pads.count(); ++i)
        if (pinNumber(pads[static_cast<std::size_t>(i)]) == 1)
            return i;
    return 0;
}

int MP_Get_RowDirection(const DeviceWork& work)
{
    const auto& pads = work.DevicePads;
    if (pads.empty())
        return 0;
    // Starts from pin 1's position, rounded, and walks the pads in table order.
    const PadRecord& start = pads[static_cast<std::size_t>(firstPinIndex(pads))];
    double sx = roundHalfEven(start.X);
    double sy = roundHalfEven(start.Y);
    int alongX = 0;
    int alongY = 0;
    // Each pad is compared with the last counted position. A step that is mostly in X or mostly in
    // Y is counted and becomes the new reference. A pad at equal distances, such as pin 1 itself
    // or an exact diagonal, is skipped. For example, a DIL 8 in two Y rows counts pins 2–4 along
    // Y, pin 5 along X and pins 6–8 along Y, so alongX is 1 and the result is -1.
    for (const PadRecord& pad : pads) {
        const double dx = std::abs(pad.X - sx);
        const double dy = std::abs(pad.Y - sy);
        if (dy < dx)
            ++alongX;
        else if (dy > dx)
            ++alongY;
        else
            continue;
        sx = roundHalfEven(pad.X);
        sy = roundHalfEven(pad.Y);
    }
    // Exactly one X step is tested first, so one step along each axis gives -1.
    if (alongX == 1)
        return -1;
    if (alongY == 1)
        return 1;
    return 0;
}

void MP_Rotate_DevicePads(DeviceWork& work)
{
    const double step = work.DeviceRotationStep;
    const double theta = step * kRadiansPerDegree;
    // The stored angle grows by the step in degrees; with a step of -90 it runs 0, -90, -180, -270
    // and is cleared below on reaching -360.
    work.DeviceRotation += theta / kRadiansPerDegree;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const bool quarter = step == 90 || step == 270 || step == -90 || step == -270;
    for (PadRecord& pad : work.DevicePads) {
        const double x = pad.X;
        const double y = pad.Y;
        // This is a plain rotation by theta about the origin: positive steps turn anticlockwise
        // and -90 turns a quarter clockwise, so (100, 0) goes to about (0, -100).
        pad.X = c * x - s * y;
        pad.Y = s * x + c * y;
        // Rectangle sizes swap only on quarter turns; round and square pads keep their sizes.
        if (pad.FeatureShape == 6 && quarter)
            std::swap(pad.FeatureSizeX, pad.FeatureSizeY);
    }
    // Test points take the pad positions by index, over the shorter of the two tables.
    const std::int32_t n = std::min(work.DeviceTestPoints.count(), work.DevicePads.count());
    for (std::int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        work.DeviceTestPoints[k].X = work.DevicePads[k].X;
        work.DeviceTestPoints[k].Y = work.DevicePads[k].Y;
    }
    // Four quarter turns are a whole one (the angle is held within the rounding of the step).
    if (work.DeviceRotation <= -360 + 1e-6)
        work.DeviceRotation = 0;
}

bool MP_FlipX(DeviceWork& work, const DevicePanelTexts& texts)
{
    return flip(work, texts, true);
}

bool MP_FlipY(DeviceWork& work, const DevicePanelTexts& texts)
{
    return flip(work, texts, false);
}

void MP_Reapply_Rotation(DeviceWork& work)
{
    // Counts the whole quarter turns already applied, so -270 gives 3, while a positive angle
    // gives a negative count and no turns. The angle is cleared first so that the replayed turns
    // rebuild it from zero.
    const auto turns = static_cast<long long>(roundHalfEven(work.DeviceRotation)) / -90;
    work.DeviceRotation = 0;
    for (long long i = 0; i < turns; ++i) {
        work.DeviceRotationStep = -90;
        MP_Rotate_DevicePads(work);
    }
}

void MP_Reapply_Flips(DeviceWork& work, const DevicePanelTexts& texts)
{
    // Each replayed flip toggles its flag, so both flags are saved first and restored afterwards.
    // A refused flip still leaves the saved values in place. X is replayed before Y.
    const std::int16_t flippedX = work.DeviceFlippedX;
    const std::int16_t flippedY = work.DeviceFlippedY;
    if (flippedX != 0)
        MP_FlipX(work, texts);
    if (flippedY != 0)
        MP_FlipY(work, texts);
    work.DeviceFlippedX = flippedX;
    work.DeviceFlippedY = flippedY;
}

bool MP_IsAlignmentDefined(const BoardModel& board)
{
    // Any zero coordinate makes the alignment count as undefined.
    for (const AlignmentPoint& p : board.ProberAlignment)
        if (p.X == 0 || p.Y == 0)
            return false;
    return true;
}

void MP_Load_ExistingComponent(
    DeviceWork& work, const BoardModel& board, double x, double y, LayerCode side)
{
    FixedText<20> source;
    bool found = false;
    // A nearest pad that sits at exactly (0, 0) is treated as no source.
    if (const auto nearest = QRY_FindNearestPadOnSide(board, x, y, side)) {
        const PadRecord& pad = board.PadTable[static_cast<std::size_t>(*nearest)];
        if (pad.X != 0 || pad.Y != 0) {
            source = pad.Component;
            found = true;
        }
    }
    // The device pads are cleared even when no source is found, so a failed load leaves the device
    // empty.
    MP_Reset_LocalArrays(work);
    // An empty source name loads nothing, not the pads that happen to have no component name.
    if (found && !source.isBlank()) {
        // Every board pad of that component is copied in board order, with a test point at each
        // pad's position.
        for (const PadRecord& pad : board.PadTable) {
            if (pad.Component != source)
                continue;
            work.DevicePads.append(pad);
            TestPointRecord tp;
            tp.X = pad.X;
            tp.Y = pad.Y;
            work.DeviceTestPoints.append(tp);
        }
    }
    // This function only sets the flag; it does not clear it after a successful load.
    if (work.DevicePads.empty())
        work.NoSourceDevice = -1;
}

DeviceBuildResult MP_Build_Device(
    const DeviceWork& work, const DevicePanelTexts& texts, std::int32_t padCount)
{
    DeviceBuildResult result;
    const DeviceSettings& s = work.Settings;
    const std::string& type = s.DeviceType;
    const bool align = type == "Align";
    // Alignment pads get no test points.
    RowBuilder rows(result.build, padCount, layerAccess(texts.layer), !align);
    const std::int16_t shape = MP_PadShape_Code(s.PadShape);
    const auto& points = work.CapturedPoints;
    const std::int32_t stored = points.count();
    // point(k) is 1-based, and each branch checks stored before reading through it.
    auto point = [&](std::int32_t k) { return points[static_cast<std::size_t>(k - 1)]; };
    const std::string& name = s.ComponentName;
    const std::string& package = s.PackageDescription;
    const std::int32_t pins = s.PinCount;

    if (align) {
        if (stored < 3)
            return result;
        std::array<CapturedPoint, 3> alignment {};
        // Each alignment point becomes its own component, named name_1 to name_3, with 60×60 pads.
        // The pin count comes from the panel text, and because start and end coincide, any count
        // above 1 makes the row refuse.
        for (std::int32_t k = 1; k <= 3; ++k) {
            alignment[static_cast<std::size_t>(k - 1)] = point(k);
            rows.row(name + "_" + std::to_string(k), package, fieldValue16(texts.pinCount), 1,
                point(k), point(k), shape, 60, 60);
        }
        result.build.alignment = alignment;
    } else if (type == "SP") {
        // This is a single pad at point 1; as with Align, a panel count above 1 refuses because
        // both ends are the same point.
        if (stored >= 1)
            rows.row(
                name, package, fieldValue16(texts.pinCount), 1, point(1), point(1), shape, 30, 30);
    } else if (type == "Custom") {
        // One pad per saved point, numbered in the order the points were saved.
        for (std::int32_t k = 1; k <= stored; ++k)
            rows.row(name, package, 1, k, point(k), point(k), shape, 30, 30);
    } else if (type == "SIL") {
        // SIL spreads the stored pin count from point 1 to point 2.
        if (stored >= 2)
            rows.row(name, package, pins, 1, point(1), point(2), shape, 30, 30);
    } else if (type == "SOIC" || type == "DIL") {
        if (stored >= 3) {
            // Each row has h pins, and the second row starts at pins/2 + 1, rounded.
            const auto h = static_cast<std::int32_t>(roundHalfEven(pins / 2.0));
            const auto second = static_cast<std::int32_t>(roundHalfEven(pins / 2.0 + 1));
            const CapturedPoint p1 = point(1);
            const CapturedPoint p2 = point(2);
            const CapturedPoint p3 = point(3);
            // The second row starts at point 3 and runs parallel to the first, in the opposite
            // direction. For example, p1 (0,0), p2 (0,600) and p3 (300,600) give back (300,0).
            const CapturedPoint back { p3.X - (p2.X - p1.X), p3.Y - (p2.Y - p1.Y) };
            // DIL's second row uses pads of 25 instead of 30.
            const double size2 = type == "DIL" ? 25 : 30;
            rows.row(name, package, h, 1, p1, p2, shape, 30, 30);
            rows.row(name, package, h, second, p3, back, shape, size2, size2);
        }
    } else if (type == "QFP") {
        const std::int32_t P = s.QFPPin1SideCount;
        const std::int32_t A = s.QFPAdjSideCount;
        std::vector<std::int32_t> counts;
        // With pin 1 in the middle, the pin-1 side splits into rows of P/2+1 and P/2 pins, as in
        // the preview. Any other position leaves counts empty, so nothing is built.
        if (s.QFPPin1Position == 1)
            counts = { P / 2 + 1, A, P, A, P / 2 };
        else if (s.QFPPin1Position == 2)
            counts = { P, A, P, A };
        std::int32_t first = 1;
        for (std::size_t r = 0; r < counts.size(); ++r) {
            // Row r takes points 2r+1 and 2r+2. Rows stop at the first row whose end point was not
            // captured, and pin numbers run on across rows.
            const auto k = static_cast<std::int32_t>(2 * r + 1);
            if (k + 1 > stored)
                break;
            rows.row(name, package, counts[r], first, point(k), point(k + 1), shape, 30, 30);
            first += counts[r];
        }
    }
    // Any refusal drops every pad, so the board gets either the whole build or nothing. Copy and
    // unknown types reach this point with an empty build.
    if (!rows.refusal().empty()) {
        result.build = {};
        result.refusal = rows.refusal();
    }
    return result;
}

DeviceBuildResult MP_Build_Copy(DeviceWork& work, std::int32_t padCount)
{
    DeviceBuildResult result;
    auto& pads = work.DevicePads;
    if (pads.empty() || work.CapturedPoints.empty())
        return result;
    // The reference is the last pad numbered 1, because the loop does not stop at the first one,
    // and index 0 when no pad is numbered 1. The whole device moves by the offset that puts the
    // reference on captured point 1.
    std::int32_t reference = 0;
    for (std::int32_t i = 0; i < pads.count(); ++i)
        if (pinNumber(pads[static_cast<std::size_t>(i)]) == 1)
            reference = i;
    const PadRecord& ref = pads[static_cast<std::size_t>(reference)];
    const CapturedPoint at = work.CapturedPoints[0];
    const double dx = at.X - ref.X;
    const double dy = at.Y - ref.Y;
    // DevicePads are rewritten in place, so after the call they hold the copy's names, nets and
    // positions. Every copied pad keeps its pin field and gets a test point.
    for (PadRecord& pad : pads) {
        pad.Component = work.Settings.ComponentName;
        pad.PackageDescription = work.Settings.PackageDescription;
        pad.NetNumber = padCount + static_cast<std::int32_t>(result.build.pads.size()) + 1;
        pad.NetName = "MP_NET_" + std::to_string(pad.NetNumber);
        pad.X += dx;
        pad.Y += dy;
        result.build.pads.push_back(pad);
        result.build.withTestPoint.push_back(true);
    }
    return result;
}

void MP_Add_Build(BoardModel& board, const DeviceBuild& build, const JobTestProperties& defaults,
    LayerCode allLayersSide)
{
    board.PadTable.reserve(board.PadTable.count() + static_cast<std::int32_t>(build.pads.size()));
    for (std::size_t i = 0; i < build.pads.size(); ++i) {
        const PadRecord& pad = build.pads[i];
        // Each test point is appended before its pad. Access 0 means all layers and uses
        // allLayersSide.
        if (build.withTestPoint[i]) {
            const LayerCode side = pad.Access == 0 ? allLayersSide : pad.Access;
            board.TestPointTable.append(TP_NewTestPoint(pad, side, defaults));
        }
        board.PadTable.append(pad);
    }
    // The alignment points overwrite the first three ProberAlignment entries.
    if (build.alignment) {
        for (std::size_t k = 0; k < 3; ++k) {
            board.ProberAlignment[k].X = (*build.alignment)[k].X;
            board.ProberAlignment[k].Y = (*build.alignment)[k].Y;
        }
    }
}

} // namespace ktv
