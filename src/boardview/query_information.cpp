/*
 * Turns one pad or test-point record into the ordered label, box-name and text triples that the
 * query windows fill their boxes from, and hands cursor queries on to the database's
 * nearest-record searches. Text fields are copied from the records' fixed-text fields, whole
 * numbers go through std::to_string, doubles through doubleText and the shape code through
 * featureShapeName.
 */
#include "boardview/query_information.h"

#include "database/board_query.h"
#include "platform/compat/numbers.h"

namespace ktv
{

std::string featureShapeName(std::int16_t shape)
{
    switch (shape) {
    case 1:
        return "Round";
    case 2:
        return "Square";
    case 6:
        return "Rectangle";
    case 10:
        return "Hole";
    default:
        return {};
    }
}

std::string doubleText(double value)
{
    // Where formatShortest gives text that starts with a bare point, a zero is put in front: ".5"
    // becomes "0.5" and "-.25" becomes "-0.25". The rfind(…, 0) == 0 tests are starts-with tests.
    std::string s = formatShortest(value);
    if (s.rfind('.', 0) == 0)
        s.insert(0, "0");
    else if (s.rfind("-.", 0) == 0)
        s.insert(1, "0");
    return s;
}

std::vector<InformationField> padInformation(const PadRecord& p)
{
    // Each whole-number field widens to long long, so every integer width the records use goes
    // through the one lambda.
    const auto n = [](long long v) { return std::to_string(v); };
    // QueryWindow builds one row per entry in this order, and showFields later fills the boxes by
    // position. Reordering entries therefore moves both the layout and the box each value lands
    // in.
    return {
        { "Component", "txtComponent", p.Component.str() },
        { "Pin", "txtPin", p.Pin.str() },
        { "Package", "txtPackageDescription", p.PackageDescription.str() },
        { "Net No.", "txtNetNo", n(p.NetNumber) },
        { "Net Name", "txtNetName", p.NetName.str() },
        { "X", "txtX", doubleText(p.X) },
        { "Y", "txtY", doubleText(p.Y) },
        { "Access / Layer", "txtAccess", n(p.Access) },
        { "Op Code", "txtOpCode", p.OpCode.str() },
        { "Midnet Point", "txtMidnetPoint", p.MidnetPoint.str() },
        { "Hole Size", "txtHoleSize", n(p.HoleSize) },
        { "Plated / Unplate", "txtPlateUnplate", p.Plated.str() },
        { "Feature Shape", "txtFeatureShape", featureShapeName(p.FeatureShape) },
        { "Feature Shape X", "txtFeatureX", doubleText(p.FeatureSizeX) },
        { "Feature Shape Y", "txtFeatureY", doubleText(p.FeatureSizeY) },
        { "Feature Rotation", "txtFeatureRotation", n(p.FeatureRotation) },
        { "Status", "txtStatus", n(p.Status) },
        { "Component No", "txtComponentNo", n(p.ComponentNumber) },
        { "Terminal No", "txtTerminalNo", n(p.TerminalNumber) },
        { "Pad Code No", "txtPadCodeNo", n(p.PadCodeNumber) },
    };
}

std::vector<InformationField> testPointInformation(const TestPointRecord& t)
{
    // The first seven entries match the pad list. The eighth uses its own label and box name
    // ("Layer", txtLayer).
    return {
        { "Component", "txtComponent", t.Component.str() },
        { "Pin", "txtPin", t.Pin.str() },
        { "Package", "txtPackageDescription", t.PackageDescription.str() },
        { "Net No.", "txtNetNo", std::to_string(t.NetNumber) },
        { "Net Name", "txtNetName", t.NetName.str() },
        { "X", "txtX", doubleText(t.X) },
        { "Y", "txtY", doubleText(t.Y) },
        { "Layer", "txtLayer", std::to_string(t.Access) },
    };
}

std::optional<std::int32_t> queriedPad(const BoardModel& model, double x, double y, LayerCode layer)
{
    // A plain hand-over to the database search. The window code calls only these two functions.
    return QRY_FindNearestPadOnSide(model, x, y, layer);
}

std::optional<std::int32_t> queriedTestPoint(
    const BoardModel& model, double x, double y, LayerCode layer)
{
    return QRY_FindNearestTestPointOnSide(model, x, y, layer);
}

} // namespace ktv
