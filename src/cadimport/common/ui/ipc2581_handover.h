// "Read IPC2581 File": the program does not read IPC-2581 data itself; it starts the outside
// converter on the chosen file and waits until it has ended.
#pragma once

#include "cadimport/common/import_context.h"

#include <string>

namespace ktv
{

// The converter: a bare program name (looked up in the program folder, then on the search path)
// or a full path.
inline constexpr const char* kDefaultIPC2581Converter = "IPC2581Reader.exe";
extern std::string gCfgIPC2581Converter;

// Asks for the *.xml file, runs the converter with the file's path as its one argument (no shell)
// and waits for it. A cancelled dialog ends without a message; a converter that is missing, does
// not start, crashes or ends with an exit code other than 0 is reported to the operator. Board
// data, job path and view are not touched. True when the converter ran and ended with code 0.
bool MDI_HandOverIpc2581File(ImportContext& context, const std::string& converter);

// The converter's executable, empty when it cannot be found.
std::string resolveIPC2581Converter(const std::string& converter);

} // namespace ktv
