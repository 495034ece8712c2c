// The command keys of the test list's editors, used by their registrations and the main window's
// tables.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view TL_SetAsaProperties = "TL_SetAsaProperties";
inline constexpr std::string_view TL_SetAsaPropertiesTolerance = "TL_SetAsaPropertiesTolerance";
inline constexpr std::string_view TL_ClearResults = "TL_ClearResults";
inline constexpr std::string_view TL_ReplaceReferenceSignatures = "TL_ReplaceReferenceSignatures";
inline constexpr std::string_view TL_SaveAlternateSignatures = "TL_SaveAlternateSignatures";
inline constexpr std::string_view TL_DeleteAlternateSignatures = "TL_DeleteAlternateSignatures";
inline constexpr std::string_view TL_ComponentPinsList = "TL_ComponentPinsList";
inline constexpr std::string_view TL_Find = "TL_Find";
inline constexpr std::string_view TL_FindNext = "TL_FindNext";
inline constexpr std::string_view TL_InspectionMode = "TL_InspectionMode";

} // namespace ktv::keys
