// The job database file (*.ktv; snapshots *.kta use the same format): the board model as a
// little-endian byte stream of a 25-byte header and ten sections. Callable without any window.
#pragma once

#include <filesystem>
#include <string>

#include "database/board_model.h"

namespace ktv
{

inline constexpr const char* kJobDatabaseHeader = "KTV Database Version 1.10";
inline constexpr const char* kMsgOldVersion = "Trying to open old version of file.  Try Importing.";
inline constexpr const char* kMsgJobNotOpened = "KTV Database file not opened";
inline constexpr const char* kMsgJobNotSaved = "KTV Database file not saved";

// Record sizes in the file.
inline constexpr std::size_t kPadFileRecordSize = 167;
inline constexpr std::size_t kTestPointFileRecordSize = 7334;
inline constexpr std::size_t kVisualCompareFrameFileSize = 54;

struct JobWriteResult {
    bool ok = false;
    std::string detail; // why it failed, for logs; the operator is shown kMsgJobNotSaved
};

// Writes the whole model to `path`: into a temporary file beside it, renamed over `path` only when
// complete, so a failed save leaves the previous file as it was. A coordinate that does not fit
// its file field (32-bit positions, 16-bit feature sizes) fails the save. Shows nothing.
JobWriteResult MDI_Write_KTVDatabase(const BoardModel& model, const std::filesystem::path& path);

// The file's bytes for the model; OverflowError when a value does not fit its file field.
std::string encodeJobDatabase(const BoardModel& model);

enum class JobReadStatus {
    Read, // the model now holds the file's sections
    OldVersion, // wrong version: kMsgOldVersion was shown, the model is unchanged
    Failed, // cannot open or read, truncated or inconsistent: the model is unchanged
};

struct JobReadResult {
    JobReadStatus status = JobReadStatus::Failed;
    std::string message; // what the operator is to be shown: kMsgJobNotOpened on Failed
    std::string detail; // why it failed, for logs
};

// Reads `path` into the model. The caller prepares the model as for a new board (sections missing
// from the file keep that state) and empties the layer list; layer items read are appended to it.
// The file is read into fresh tables and values, which replace the model's only when the whole file
// has been read, so a refused file leaves the board as it was. The AutoAlign values become 3 and 3
// unless the file holds its "AutoAlign" section.
JobReadResult MDI_Read_KTVDatabase(BoardModel& model, const std::filesystem::path& path);

// As MDI_Read_KTVDatabase, from bytes in memory; shows nothing (kMsgOldVersion is only returned).
JobReadResult decodeJobDatabase(BoardModel& model, std::string_view bytes);

} // namespace ktv
