// The readers of native CAD files through the entry that takes the file's text; where one format
// has two readers, both read every input.
#include "cadimport/native/boardmaker_reader.h"
#include "cadimport/native/cadif_reader.h"
#include "cadimport/native/fabmaster_archive_reader.h"
#include "cadimport/native/fabmaster_pins_reader.h"
#include "cadimport/native/lavenir_reader.h"
#include "cadimport/native/mentor_neutral_reader.h"
#include "cadimport/native/mentor_routes_reader.h"
#include "cadimport/native/pdif_reader.h"
#include "cadimport/native/prisma_reader.h"
#include "cadimport/native/theda_reader.h"
#include "cadimport/native/toshiba_reader.h"
#include "cadimport/native/unidat_reader.h"
#include "cadimport/native/vutrax_reader.h"
#include "fuzz/fuzz_targets.h"

#include <limits>
#include <string_view>
#include <utility>

namespace ktv::fuzz
{

void theda(Bytes input)
{
    readCadText(thedaReader(), input);
    readCadText(thedaV6Reader(), input);
}

void boardmaker(Bytes input)
{
    readCadText(boardmakerReader(), input);
}

void fabmaster(Bytes input)
{
    readCadText(fabmasterPinsReader(), input);
    readCadText(fabmasterArchiveReader(), input);
}

void toshiba(Bytes input)
{
    readCadText(toshibaReader(), input);
}

void lavenir(Bytes input)
{
    readCadText(lavenirReader(), input);
}

// The neutral file, and after the first NUL byte the routes file; without a NUL byte the whole
// input is read as both. The routes go onto the pads of the neutral read, or onto no pads, where
// they lie on no net and a file without routes is refused.
void mentor(Bytes input)
{
    const std::string_view text = asText(input);
    const std::size_t split = text.find('\0');
    const std::string_view routes = split == std::string_view::npos ? text : text.substr(split + 1);
    CadProgress quiet;
    CadReadResult neutral = readCad(mentorNeutralReader(), text.substr(0, split), quiet);
    BoardModel model;
    if (neutral)
        model.PadTable = neutral.board->PadTable;
    checkCadRead(mentorNeutralReader().texts, std::move(neutral));
    CadReadResult result = readCad(mentorRoutesReader(model.PadTable), routes, quiet);
    if (!result) {
        require(!result.refusal.reason.empty(), "routes refused without a reason");
        return;
    }
    require(model.PadTable.count() > 0 || result.board->Tracks.count() > 0,
        "routes read without pads built no tracks");
    require(result.board->PadTable.count() == 0, "a routes read built pads");
    require(result.board->LayerList.size() <= std::size_t(std::numeric_limits<LayerCode>::max()),
        "the layer list holds more items than there are layer codes");
    applyCadTracksAndLayers(std::move(*result.board), model);
    require(layerCodesFromLayerList(model), "a job of the routes could not be opened again");
}

void pdif(Bytes input)
{
    readCadText(pdifReader(), input);
}

void vutrax(Bytes input)
{
    readCadText(vutraxReader(), input);
}

void cadif(Bytes input)
{
    readCadText(cadifReader(false), input);
    readCadText(cadifReader(true), input);
}

void unidat(Bytes input)
{
    readCadText(unidatReader(), input);
}

void prisma(Bytes input)
{
    readCadText(prismaReader(), input);
}

} // namespace ktv::fuzz
