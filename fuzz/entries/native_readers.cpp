// The readers of native CAD files through the entry that takes the file's text; where one format
// has two readers, both read every input.
#include "cadimport/native/boardmaker_reader.h"
#include "cadimport/native/fabmaster_archive_reader.h"
#include "cadimport/native/fabmaster_pins_reader.h"
#include "cadimport/native/theda_reader.h"
#include "cadimport/native/toshiba_reader.h"
#include "cadimport/native/vutrax_reader.h"
#include "fuzz/fuzz_targets.h"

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

void vutrax(Bytes input)
{
    readCadText(vutraxReader(), input);
}

} // namespace ktv::fuzz
