// The frame grid of the visual compare: equal frames of 400 × 296 thou laid over the board from
// the lower-left corner of its data extents, numbered row by row from the bottom-left, each with
// its picture file in the job's visual-compare folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace ktv
{

inline constexpr std::int32_t kFrameWidth = 400;
inline constexpr std::int32_t kFrameHeight = 296;

struct FrameGrid {
    double xmin = 0;
    double ymin = 0;
    std::int16_t columns = 0;
    std::int16_t rows = 0;
};

// The grid over the data extents, without the last column or row when the frame after it would
// reach beyond the table (tableMaxX, tableMaxY in thou).
FrameGrid VC_ComputeGrid(
    double xmin, double xmax, double ymin, double ymax, double tableMaxX, double tableMaxY);

struct FrameCell {
    double left = 0;
    double bottom = 0;
    std::int16_t column = 0;
    std::int16_t row = 0;
    bool operator==(const FrameCell&) const = default;
};
// The lower-left corner of a cell (1-based column and row), whole thou.
FrameCell VC_CellOrigin(const FrameGrid& grid, std::int16_t column, std::int16_t row);
// The cell whose centre is nearest (x, y) by |dx| + |dy|; a tie goes to the later cell row by
// row. All zero without cells.
FrameCell VC_FindNearestCell(const FrameGrid& grid, double x, double y);
std::int16_t VC_CellNumber(const FrameGrid& grid, std::int16_t column, std::int16_t row);
// "0001" .. "9999": the number with leading zeros to four digits.
std::string VC_FrameFileName(std::int16_t number);
// The job's folder of frame pictures: its file name up to its extension and "_KTV_VC_Images".
std::filesystem::path visualCompareImageFolder(const std::string& jobPath);
// Whether a file name is one the learning writes: four digits and ".bmp".
bool isFrameFileName(const std::string& name);

inline constexpr const char* kMsgFramesExist = "Files exist. overwrite?";

// What the learning of the frames asks of its window.
class FrameLearningServices
{
public:
    virtual ~FrameLearningServices() = default;
    // Outlines a cell in red (the one being learnt) or back in cyan.
    virtual void outlineCell(const FrameCell& cell, bool current) = 0;
    // Lets the camera settle for `milliseconds` with the window's messages running.
    virtual void settle(int milliseconds) = 0;
    // Saves the back camera's picture; false when it could not (its message shown).
    virtual bool saveBackCameraImage(const std::filesystem::path& file) = 0;
    // Shows a stored picture as the learnt view.
    virtual void showLearntImage(const std::filesystem::path& file) = 0;
    // The head is parked and the first cell is next.
    virtual void learningStarted() { }
};

// VC_Learn_Frames: the back camera over the centre of every cell, row by row from the
// bottom-left, one picture per cell in `folder`. Pictures a former learning stored there are
// replaced only when the operator agrees, and only those: other files of the folder stay. False
// when the learning ended early (declined, or a park, move or picture failed at a cell).
bool VC_Learn_Frames(
    const FrameGrid& grid, const std::filesystem::path& folder, FrameLearningServices& services);

} // namespace ktv
