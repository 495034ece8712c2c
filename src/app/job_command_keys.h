// The command keys of the job commands (new board, open, save, import, snapshots), used by the
// main window's tables and the job commands' registrations.
#pragma once

#include <string_view>

namespace ktv::keys
{

inline constexpr std::string_view MDI_NewBoard = "MDI_NewBoard";
inline constexpr std::string_view MDI_NewBoard_WithConfirmation = "MDI_NewBoard_WithConfirmation";
inline constexpr std::string_view MDI_Open_KTVDatabase = "MDI_Open_KTVDatabase";
inline constexpr std::string_view MDI_Save_KTVDatabase = "MDI_Save_KTVDatabase";
inline constexpr std::string_view MDI_Open_KTVVersion1_00Database
    = "MDI_Open_KTVVersion1_00Database";
inline constexpr std::string_view MDI_Open_MorlixDatabase = "MDI_Open_MorlixDatabase";
inline constexpr std::string_view MDI_LoadSnapshot = "MDI_LoadSnapshot";
inline constexpr std::string_view MDI_SaveSnapshot = "MDI_SaveSnapshot";

} // namespace ktv::keys
