// The visual compare's procedures: picking a frame of the grid (by a point, the arrow keys or the
// list of marked frames), moving the back camera over it, showing its learnt picture, and marking
// frames with a note in the job's frame list. The window draws and shows what it is told.
#pragma once

#include "database/board_model.h"
#include "prober/visual_compare_grid.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace ktv
{

inline constexpr const char* kMsgNoLearntImage
    = "No learnt image file found.  Try relearning the board.";

// What the procedures ask of the visual compare window beyond the learning's needs.
class VisualCompareServices : public FrameLearningServices
{
public:
    // The board picture without grid (GE_Redraw of the window's view context).
    virtual void redrawBoard() = 0;
    // A marked frame: cyan outline, hatched with a yellow diagonal cross.
    virtual void drawMarkedCell(const FrameCell& cell) = 0;
    // Shows the board picture again after drawing.
    virtual void refresh() = 0;
    // The caption of the marked-frames group and the notes box.
    virtual void setFramesCaption(const std::string& caption) = 0;
    virtual void setNotes(const std::string& notes) = 0;
    virtual std::string notes() const = 0;
    // Shows the picture of a cell; false when the file could not be loaded (the picture shown
    // before stays).
    virtual bool loadLearntImage(const std::filesystem::path& file) = 0;
    // The "no learnt image" label: its text, or hidden when empty.
    virtual void setNoFileMessage(const std::string& text) = 0;
};

// Key codes the board picture passes on.
inline constexpr int kVcKeyA = 65;
inline constexpr int kVcKeyD = 68;
inline constexpr int kVcKeyLeft = 37;
inline constexpr int kVcKeyUp = 38;
inline constexpr int kVcKeyRight = 39;
inline constexpr int kVcKeyDown = 40;

class VisualCompare
{
public:
    VisualCompare(const FrameGrid& grid, std::filesystem::path imageFolder,
        GrowableTable<VisualCompareFrame>& frames, VisualCompareServices& window);

    const FrameGrid& grid() const { return grid_; }
    const std::filesystem::path& imageFolder() const { return folder_; }

    // The selected cell (1-based; 0, 0 until one has been selected since the program started).
    // It outlives the window, so that a later opening starts where the last one left.
    static std::int16_t SelectedColumn;
    static std::int16_t SelectedRow;

    void VC_Redraw();
    void VC_DrawGrid();
    void VC_DrawStoredFrames();
    // Selects the cell nearest the point (thou), moves the back camera over its centre (not for a
    // cell with an edge at 0) and shows its learnt picture and its entry in the frame list.
    void VC_ShowFrame(double x, double y);
    void VC_ShowLearntImage(const std::filesystem::path& file);
    void VC_AddFrame();
    void VC_DeleteFrame();
    void VC_FirstFrame();
    void VC_LastFrame();
    void VC_NextFrame();
    void VC_PreviousFrame();
    void VC_MoveSelection(int keyCode);
    // A (add), D (delete) and the arrow keys on the board picture; other keys do nothing.
    void keyPressed(int keyCode);
    // Learns every cell; false when it ended early.
    bool VC_Learn_Frames();
    bool learning() const { return learning_; }

    // The list index of the selected cell, or -1.
    std::int32_t selectedEntry() const;

private:
    void outlineSelected();
    void showEntry(std::int32_t index);

    FrameGrid grid_;
    std::filesystem::path folder_;
    GrowableTable<VisualCompareFrame>& frames_;
    VisualCompareServices& window_;
    bool learning_ = false;
};

} // namespace ktv
