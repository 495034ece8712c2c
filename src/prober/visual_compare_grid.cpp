/*
 * Lays a grid of equal camera frames over a board's data extents and stores one back-camera
 * picture per frame. VC_ComputeGrid sizes the grid. VC_CellOrigin, VC_CellNumber and
 * VC_FrameFileName turn a 1-based column and row into a lower-left corner, a row-by-row number and
 * a four-digit file name, and VC_FindNearestCell maps a point back to a cell. VC_Learn_Frames
 * visits the cells in that same order, moves the head to each cell centre, and leaves outlining,
 * settling and saving to the FrameLearningServices it is given.
 */
#include "prober/visual_compare_grid.h"

#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "platform/compat/paths.h"
#include "prober/prober.h"

#include <cmath>
#include <cstdio>
#include <system_error>
#include <vector>

namespace ktv
{

FrameGrid VC_ComputeGrid(
    double xmin, double xmax, double ymin, double ymax, double tableMaxX, double tableMaxY)
{
    FrameGrid grid;
    grid.xmin = xmin;
    grid.ymin = ymin;
    // Integer division plus one covers the whole extent. For example, xmin 0 and xmax 1000 give
    // 1000 / 400 + 1 = 3 columns, which reach 1200; with tableMaxX 1500 the check below sees 0 + 4
    // × 400 = 1600 > 1500 and drops to 2 columns.
    grid.columns = toInt16(toInt32(xmax - xmin) / kFrameWidth + 1);
    grid.rows = toInt16(toInt32(ymax - ymin) / kFrameHeight + 1);
    // The test looks one frame further than the last column and row; at most one of each goes.
    if (xmin + (grid.columns + 1) * double(kFrameWidth) > tableMaxX)
        --grid.columns;
    if (ymin + (grid.rows + 1) * double(kFrameHeight) > tableMaxY)
        --grid.rows;
    return grid;
}

FrameCell VC_CellOrigin(const FrameGrid& grid, std::int16_t column, std::int16_t row)
{
    FrameCell cell;
    // Counting from 1 puts column 1 at xmin. For example, xmin 100.5 at column 3 gives 900.5,
    // which rounds half to even to 900.
    cell.left = roundHalfEven(grid.xmin + (column - 1) * double(kFrameWidth));
    cell.bottom = roundHalfEven(grid.ymin + (row - 1) * double(kFrameHeight));
    cell.column = column;
    cell.row = row;
    return cell;
}

FrameCell VC_FindNearestCell(const FrameGrid& grid, double x, double y)
{
    FrameCell best;
    double bestDistance = 999999;
    for (std::int16_t row = 1; row <= grid.rows; ++row) {
        for (std::int16_t column = 1; column <= grid.columns; ++column) {
            const FrameCell cell = VC_CellOrigin(grid, column, row);
            // The centre lies half a frame in from the corner, 200 and 148 thou by integer
            // division. Without cells the loops never run and a default FrameCell is returned.
            const double distance = std::abs(x - (cell.left + kFrameWidth / 2))
                + std::abs(y - (cell.bottom + kFrameHeight / 2));
            // On a tie the later cell wins: a cell's own lower-left corner selects that cell.
            if (distance <= bestDistance) {
                bestDistance = distance;
                best = cell;
            }
        }
    }
    return best;
}

std::int16_t VC_CellNumber(const FrameGrid& grid, std::int16_t column, std::int16_t row)
{
    // In a 3-column grid, row 2 column 1 is (2 − 1) × 3 + 1 = 4. This is the same order in which
    // VC_Learn_Frames visits the cells.
    return toInt16((row - 1) * double(grid.columns) + column);
}

std::string VC_FrameFileName(std::int16_t number)
{
    char text[16];
    // For example, 7 becomes "0007"; the buffer holds any 16-bit value.
    std::snprintf(text, sizeof text, "%04d", int(number));
    return text;
}

std::filesystem::path visualCompareImageFolder(const std::string& jobPath)
{
    const std::filesystem::path job(jobPath);
    // For example, "/jobs/board.job" gives "/jobs/board_KTV_VC_Images", beside the job file.
    return job.parent_path() / (paths::completeBaseName(job) + "_KTV_VC_Images");
}

bool isFrameFileName(const std::string& name)
{
    // The match is exact, so "0012.bmp" passes while "12.bmp" and "0012.BMP" do not.
    if (name.size() != 8 || name.substr(4) != ".bmp")
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

namespace
{

    std::vector<std::filesystem::path> frameFiles(const std::filesystem::path& folder)
    {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        // Only the folder's own entries are listed, not subfolders. On a listing error the loop
        // yields nothing and the list is empty.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file(error) && isFrameFileName(entry.path().filename().string()))
                files.push_back(entry.path());
        return files;
    }

} // namespace

bool VC_Learn_Frames(
    const FrameGrid& grid, const std::filesystem::path& folder, FrameLearningServices& services)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        const std::vector<std::filesystem::path> old = frameFiles(folder);
        if (!old.empty()) {
            if (showMessage(
                    kMsgFramesExist, MsgButtons::YesNo, MsgIcon::Exclamation, "Visual Compare")
                != MsgResult::Yes)
                return false;
            // Removal errors are ignored, so a picture that could not be removed stays and is
            // overwritten later.
            for (const auto& file : old)
                std::filesystem::remove(file, error);
        }
    } else if (!std::filesystem::create_directory(folder, error)) {
        showMessage("The folder " + folder.string() + " could not be made.\r\n" + error.message(),
            MsgButtons::OK, MsgIcon::Exclamation, "Visual Compare");
        return false;
    }
    // A failed park ends the learning before learningStarted is called and before any move.
    if (!PRB_ParkZ())
        return false;
    services.learningStarted();
    for (std::int16_t row = 1; row <= grid.rows; ++row) {
        for (std::int16_t column = 1; column <= grid.columns; ++column) {
            const FrameCell cell = VC_CellOrigin(grid, column, row);
            services.outlineCell(cell, true);
            // Centres are in thou; they are converted by PRB_MilsToMm and rounded half to even
            // before the move.
            const double x = roundHalfEven(PRB_MilsToMm(cell.left + kFrameWidth / 2));
            const double y = roundHalfEven(PRB_MilsToMm(cell.bottom + kFrameHeight / 2));
            // A failed move or picture returns at once. The cell stays outlined as current, and
            // pictures of earlier cells stay in the folder.
            if (!PRB_MoveXY(x, y))
                return false;
            services.settle(100);
            const std::filesystem::path file
                = folder / (VC_FrameFileName(VC_CellNumber(grid, column, row)) + ".bmp");
            if (!services.saveBackCameraImage(file))
                return false;
            services.showLearntImage(file);
            services.outlineCell(cell, false);
        }
    }
    return true;
}

} // namespace ktv
