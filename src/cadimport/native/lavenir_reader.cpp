#include "cadimport/native/lavenir_reader.h"

#include "cadimport/native/native_support.h"
#include "cadimport/neutral/ipcd356_records.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

#include <string>
#include <vector>

namespace ktv
{

namespace
{

    constexpr std::int16_t kRound = 1;
    constexpr std::int16_t kRectangle = 6;
    constexpr std::int16_t kHole = 10;

    bool isTrackRecord(std::string_view line)
    {
        return line.substr(0, 3) == "C$T";
    }

    // "N/C" in any case, blanks around it, marks an unconnected pad.
    bool isUnconnected(std::string_view trimmedNet)
    {
        return native::isKeyword(trimmedNet, "N/C");
    }

    // A units line naming CUST or SI sets the factor as the IPC-D-356 reader reads it (SI wins);
    // one naming neither leaves it as it was.
    void readUnits(std::string_view line, double& factor)
    {
        if (line.find("CUST") != std::string_view::npos
            || line.find("SI") != std::string_view::npos)
            factor = ipcd356::unitFactorOf(line);
    }

    // One point of a track record, "X<x>Y<y>": each number rounded to a whole file unit before it
    // is scaled. Without a "Y" the point lies on Y 0.
    void readPoint(std::string_view field, double factor, std::int32_t& x, std::int32_t& y)
    {
        x = toInt32(factor * toInt32(Val(field.substr(field.empty() ? 0 : 1))));
        const std::size_t at = field.find('Y');
        y = at == std::string_view::npos ? 0 : toInt32(factor * toInt32(Val(field.substr(at + 1))));
    }

    // `net`: the number of the record's net as the first pass entered it, 0 for none.
    void appendPadRecord(std::string_view line, double factor, std::int32_t counter,
        std::int32_t net, GrowableTable<PadRecord>& pads)
    {
        using ipcd356::fieldValue;
        const ipcd356::TestRecord r = ipcd356::splitTestRecord(line);
        native::NumberedName component("G"), package("GER_PACK");
        // The shape follows the sizes as written, whatever the factor.
        const double sizeX = fieldValue(r.sizeX);
        const double sizeY = fieldValue(r.sizeY);
        PadFields pad { .OpCode = r.opCode,
            .NetNumber = net,
            .NetName = r.netName,
            .Component = component.with(counter),
            .Pin = "1",
            .PackageDescription = package.with(counter),
            .HoleSize = toInt16(factor * fieldValue(r.hole)),
            .Plated = r.plated,
            .Access = toInt16(fieldValue(r.access)),
            .X = factor * fieldValue(r.x),
            .Y = factor * fieldValue(r.y),
            .FeatureRotation = toInt16(fieldValue(r.rotation)) };
        if (sizeX > 0 && sizeY == 0) {
            pad.FeatureShape = kRound;
            pad.FeatureSizeX = factor * sizeX;
        } else if (sizeX > 0 && sizeY > 0) {
            pad.FeatureShape = kRectangle;
            pad.FeatureSizeX = factor * sizeX;
            pad.FeatureSizeY = factor * sizeY;
        } else if (sizeX == 0 && sizeY == 0) {
            pad.FeatureShape = kHole;
        }
        appendPad(pads, pad);
    }

    void appendTrackRecord(std::string_view line, double factor, const native::NetNameTable& nets,
        FieldViews& fields, TrackSegmentArrays& tracks)
    {
        // Runs of colons make one separator.
        fields.split(line, ':', false);
        const std::string_view net = trimBlanks(fields.field(1).substr(3));
        std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        readPoint(fields.field(5), factor, x1, y1);
        readPoint(fields.field(6), factor, x2, y2);
        IP_Eagle_AddTrackSegment(tracks, nets.find(net), x1, y1, x2, y2,
            toInt16(Val(fields.field(2))), toInt16(factor * Val(fields.field(7))), 0);
    }

} // namespace

void IP_Lavenir_ReadPasses(CadRead& read)
{
    IP_IPCD356_ClearBoardData(read.board);
    native::NetNameTable nets;
    // No units line: every scaled value is 0.
    double factor = 0;

    read.status("Loading Netlist : Reading Net Names...");
    // The net number of each test record in file order, for the second pass, which reads the
    // same records in the same order.
    std::vector<std::int32_t> recordNets;
    native::forEachLine(read.text(), [&](std::string_view line, LineReader&) {
        if (ipcd356::isUnitsRecord(line))
            readUnits(line, factor);
        if (ipcd356::isTestRecord(line)) {
            const std::string_view net = ipcd356::testRecordNetName(line);
            recordNets.push_back(isUnconnected(net) ? 0 : nets.add(net));
        }
    });

    GrowableTable<PadRecord>& pads = read.board.PadTable;
    std::int32_t counter = 1;
    FieldViews fields;
    native::forEachLine(read.text(), [&](std::string_view line, LineReader&) {
        if (ipcd356::isTestRecord(line)) {
            appendPadRecord(
                line, factor, counter, recordNets[static_cast<std::size_t>(counter - 1)], pads);
            ++counter;
        } else if (isTrackRecord(line))
            appendTrackRecord(line, factor, nets, fields, read.board.Tracks);
    });
    read.singlePinStart = nets.count() + 1;
}

const CadTextReader& lavenirReader()
{
    static const CadTextReader reader {
        native::loadingNetlistTexts("Read Lavenir F04", "F04 (*.f04)|*.f04", kLavenirFailureText),
        IP_Lavenir_ReadPasses,
    };
    return reader;
}

bool IP_Lavenir_ReadF04(ImportContext& context)
{
    return IP_ReadCadFile(context, lavenirReader());
}

} // namespace ktv
