// Enters the readers of this library into the reader registry of the "Read CAD Netlist" menu.
#pragma once

namespace ktv
{

void registerNativeReaders();

} // namespace ktv
