#include "cadimport/neutral/neutral_readers.h"

#include "cadimport/common/cad_menu.h"
#include "cadimport/neutral/ipcd356_reader.h"

namespace ktv {

void registerNeutralReaders()
{
    registerCadReader("IP_IPCD356_ReadNetlist", IP_IPCD356_ReadNetlist);
}

}  // namespace ktv
