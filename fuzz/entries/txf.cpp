// The TXF reader through the entry that takes the file's text.
#include "cadimport/common/cad_read.h"
#include "cadimport/txf/txf_reader.h"
#include "fuzz/fuzz_targets.h"

namespace ktv::fuzz
{

void txf(Bytes input)
{
    readCadText(txfReader(), input);
}

} // namespace ktv::fuzz
