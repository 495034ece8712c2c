#include "cadimport/native/boardmaker_reader.h"

#include "cadimport/native/native_support.h"
#include "platform/compat/fixed_text.h"
#include "platform/compat/line_reader.h"
#include "platform/compat/splitters.h"

namespace ktv
{

namespace
{

    constexpr double kThouPerMillimetre = 39.37;

    // The fields of a jig line that the reader takes.
    struct JigPin {
        double x = 0; // millimetres
        double y = 0;
        std::string_view component;
        std::string_view pin;
        std::string_view net; // without leading and trailing blanks
    };

    // A line is a pin when its X and Y both read as numbers other than 0; headings, blank lines
    // and pins exactly on an axis are passed over.
    bool readJigLine(std::string_view line, FieldViews& fields, JigPin& pin)
    {
        fields.splitAtCommas(line);
        pin.x = Val(fields.field(1));
        pin.y = Val(fields.field(2));
        if (pin.x == 0 || pin.y == 0)
            return false;
        // A file cut inside its last line; an empty net field at the end is no field at all.
        if (fields.fieldCount() < 4)
            throw CadFileRefused("The pin record ends before its pin field.");
        pin.component = fields.field(3);
        pin.pin = fields.field(4);
        pin.net = trimBlanks(fields.field(5));
        return true;
    }

    // Calls `use` with every pin line of the text and its line number.
    template <class Use> void forEachPin(std::string_view text, Use&& use)
    {
        FieldViews fields;
        JigPin pin;
        LineReader lines(text);
        while (const auto line = lines.next()) {
            const std::size_t number = lines.lineNumber();
            native::readLine(number, [&] {
                if (readJigLine(*line, fields, pin))
                    use(pin);
            });
        }
    }

} // namespace

void IP_Boardmaker_ReadPasses(CadRead& read)
{
    IP_IPCD356_ClearBoardData(read.board);
    native::NetNameTable nets;

    read.status("Loading Netlist : Reading Net Names...");
    std::int32_t pinCount = 0;
    forEachPin(read.text(), [&](const JigPin& pin) {
        nets.add(pin.net);
        if (pinCount < kCadPadLimit)
            ++pinCount;
    });

    GrowableTable<PadRecord>& pads = read.board.PadTable;
    pads.reserve(pinCount);
    forEachPin(read.text(), [&](const JigPin& pin) {
        appendPad(pads,
            { .NetNumber = nets.find(pin.net),
                .NetName = pin.net,
                .Component = pin.component,
                .Pin = pin.pin,
                .Plated = "P",
                .X = pin.x * kThouPerMillimetre,
                .Y = pin.y * kThouPerMillimetre,
                .FeatureShape = 1,
                .FeatureSizeX = 20,
                .FeatureSizeY = 0 });
    });
    read.singlePinStart = nets.count() + 1;
}

const CadTextReader& boardmakerReader()
{
    static const CadTextReader reader {
        {
            .dialogTitle = "Read BoardMaker",
            .filter = "Jig (*.jig)|*.jig",
            .failureText = kBoardMakerFailureText,
            .preparingText = "Loading Netlist : Preparing Data...",
            .singlePinText = "Loading Netlist : Assigning Single Pin Net Information...",
            .layerListText = "",
        },
        IP_Boardmaker_ReadPasses,
    };
    return reader;
}

bool IP_Boardmaker_ReadJig(ImportContext& context)
{
    return IP_ReadCadFile(context, boardmakerReader());
}

} // namespace ktv
