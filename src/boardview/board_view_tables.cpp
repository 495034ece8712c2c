#include "boardview/board_view_tables.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace ktv
{

namespace
{

    std::vector<BoardViewToolbar> buildToolbars()
    {
        using B = BoardViewButton;
        BoardViewToolbar main { kMainBoardToolbar, "ilsToolBar",
            {
                B { 1, "BV_Set_1stAlignmentPoint", "Set 1st Alignment Point",
                    "BV_Set_1stAlignmentPoint", "A1" },
                B { 1, "BV_Set_2ndAlignmentPoint", "Set 2nd Alignment Point",
                    "BV_Set_2ndAlignmentPoint", "A2" },
                B { 1, "BV_Set_3rdAlignmentPoint", "Set 3nd Alignment Point",
                    "BV_Set_3rdAlignmentPoint", "A3" },
                B { 1, "BV_Clear_AlignmentPoints", "Clear Alignment Points",
                    "BV_Clear_AlignmentPoints", "A0" },
                B { 2, "BV_Zoom_In", "Zoom In - [+]", "BV_Zoom_In", "+" },
                B { 2, "BV_Zoom_Out", "Zoom Out - [-]", "BV_Zoom_Out", "-" },
                B { 2, "BV_Display_Extents", "Display Extents - [Home]", "BV_Display_Extents",
                    "[ ]" },
                B { 2, "BV_Pan_Left", "Pan Left - [Left]", "BV_Pan_Left", "<" },
                B { 2, "BV_Pan_Right", "Pan Right - [Right]", "BV_Pan_Right", ">" },
                B { 2, "BV_Pan_Up", "Pan Up - [Up]", "BV_Pan_Up", "^" },
                B { 2, "BV_Pan_Down", "Pan Down - [Down]", "BV_Pan_Down", "v" },
                B { 2, "BV_Mirror_All", "Mirror All - [Space]", "BV_Mirror_All", "|" },
                B { 3, "BV_Query_Pad", "Query Pad - [P]", "BV_Query_Pad", "?P" },
                B { 3, "BV_Query_TestPoint", "Query Test Point - [T]", "BV_Query_TestPoint", "?T" },
                B { 4, "BV_Highlight_FirstNet", "Highlight Fault 1 - [1]", "BV_Highlight_FirstNet",
                    "F1" },
                B { 4, "BV_Highlight_SecondNet", "Highlight Fault 2 - [2]",
                    "BV_Highlight_SecondNet", "F2" },
                B { 4, "BV_Highlight_Clear", "Clear Highlighted Faults - [0]", "BV_Highlight_Clear",
                    "F0" },
                B { 4, "BV_Highlight_Fault_Information", "Fault Information",
                    "BV_Highlight_Fault_Information", "Fi" },
                B { 4, "BV_HighlightAllLayers_Toggle", "Toggle Fault Display - [X]",
                    "BV_HighlightAllLayers_Toggle", "X" },
                B { 5, "BV_ManualProgram_Mode", "Manual Programming Mode", "BV_ManualProgram_Mode",
                    "MP" },
                B { 5, "BV_KeepOut_Mode", "Keep Out Mode", "BV_KeepOut_Mode", "KO" },
                B { 5, "BV_TestPoint_Mode", "Test Point Mode", "BV_TestPoint_Mode", "TP" },
                B { 6, "BV_Slow_DownUp", "Move probe slow Down and Up at current position",
                    "BV_Slow_DownUp", "Zs" },
            } };
        BoardViewToolbar keepOut { kKeepOutToolbar, "ilsKeepOutMode",
            {
                B { 1, "BV_Add_KeepOut", "Add Keep Out Point(s) - [A]", "BV_Add_KeepOut", "A" },
                B { 1, "BV_Delete_KeepOut", "Delete Keep Out Point(s) - [D]", "BV_Delete_KeepOut",
                    "D" },
                B { 1, "BV_AddComponent_KeepOut", "Add Keep Out Component - [C]",
                    "BV_AddComponent_KeepOut", "C" },
                B { 1, "BV_RemoveComponent_KeepOut", "Remove Keep Out Component - [R]",
                    "BV_RemoveComponent_KeepOut", "R" },
                B { 1, "BV_Advanced_KeepOutOptions", "Advanced Keep Out Options",
                    "BV_Advanced_KeepOutOptions", "..." },
            } };
        BoardViewToolbar testPoint { kTestPointToolbar, "ilsTestPointMode",
            {
                B { 1, "BV_Allocate_TestPoints", "Allocate Test Points", "BV_Allocate_TestPoints",
                    "Al" },
                B { 1, "BV_Add_TestPoint", "Add Test Point(s) - [A]", "BV_Add_TestPoint", "A" },
                B { 1, "BV_Delete_TestPoint", "Delete Test Point(s) - [D]", "BV_Delete_TestPoint",
                    "D" },
                B { 1, "BV_RemoveComponent_TestPoint",
                    "Remove All Test Points from Nearest Component", "BV_RemoveComponent_TestPoint",
                    "R" },
                B { 2, "BV_Jog_TestPoint", "Jog Test Points Outward - [J]", "BV_Jog_TestPoint",
                    "J" },
                B { 2, "BV_InJog_TestPoint", "Jog Test Points Inward - [I]", "BV_InJog_TestPoint",
                    "I" },
                B { 3, "BV_Offset_TestPoint", "Offset Test Point - [O]", "BV_Offset_TestPoint",
                    "O" },
                B { 3, "BV_OffsetLeft_Selected_TestPoint", "Offset-Left Test Points In Selection",
                    kOffsetSelectedTestPoints, "<", 0 },
                B { 3, "BV_OffsetRight_Selected_TestPoint", "Offset-Right Test Points In Selection",
                    kOffsetSelectedTestPoints, ">", 1 },
                B { 3, "BV_OffsetUp_Selected_TestPoint", "Offset-Up Test Points In Selection",
                    kOffsetSelectedTestPoints, "^", 2 },
                B { 3, "BV_OffsetDown_Selected_TestPoint", "Offset-Down Test Points In Selection",
                    kOffsetSelectedTestPoints, "v", 3 },
                B { 4, "BV_UnJog_TestPoint", "Undo/Restore Test Point Movements [U]",
                    "BV_UnJog_TestPoint", "U" },
            } };
        BoardViewToolbar manual { kManualProgramToolbar, "ilsManualProgramMode",
            {
                B { 1, "BV_Manual_Program_Align", "Manual Programming Alignment Points",
                    "BV_Manual_Program_Align", "Al" },
                B { 1, "BV_Manual_Program_SP", "Manual Programming Single Point",
                    "BV_Manual_Program_SP", "SP" },
                B { 1, "BV_Manual_Program_SIL", "Manual Programming SIL", "BV_Manual_Program_SIL",
                    "SIL" },
                B { 1, "BV_Manual_Program_SOIC", "Manual Programming SOIC",
                    "BV_Manual_Program_SOIC", "SO" },
                B { 1, "BV_Manual_Program_DIL", "Manual Programming DIL", "BV_Manual_Program_DIL",
                    "DIL" },
                B { 1, "BV_Manual_Program_QFP", "Manual Programming QFP", "BV_Manual_Program_QFP",
                    "QFP" },
                B { 2, "BV_Manual_Program_Copy_Component", "Copy Component",
                    "BV_Manual_Program_Copy_Component", "Cp" },
                B { 2, "BV_Manual_Program_Pitch_Pins_Count", "Pitch and Pins Count",
                    "BV_Manual_Program_Pitch_Pins_Count", "#" },
                B { 2, "BV_Manual_Program_Delete_Component", "Delete Component",
                    "BV_Manual_Program_Delete_Component", "Del" },
                B { 3, "BV_Manual_Program_Barcode", "", "BV_Manual_Program_BarcodePoint", "QR" },
                B { 3, "BV_Manual_Program_Custom", "", "BV_Manual_Program_Custom", "Cu" },
            } };
        return { main, manual, keepOut, testPoint };
    }

    QColor colourOf(std::string_view imageList)
    {
        if (imageList == "ilsKeepOutMode")
            return { 170, 60, 50 };
        if (imageList == "ilsTestPointMode")
            return { 200, 110, 20 };
        if (imageList == "ilsManualProgramMode")
            return { 60, 110, 170 };
        return { 40, 110, 70 };
    }

    QPixmap badge(const QColor& fill, std::string_view text)
    {
        constexpr int kSize = 24;
        QPixmap pixmap(kSize, kSize);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(fill.darker(150), 1.2));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(1.5, 1.5, kSize - 3, kSize - 3), 4, 4);
        QFont font(QStringLiteral("Sans"));
        font.setPixelSize(text.size() > 2 ? 8 : 11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter,
            QString::fromLatin1(text.data(), static_cast<int>(text.size())));
        return pixmap;
    }

} // namespace

const std::vector<BoardViewToolbar>& boardViewToolbars()
{
    static const std::vector<BoardViewToolbar> toolbars = buildToolbars();
    return toolbars;
}

const BoardViewToolbar* boardViewToolbar(std::string_view name)
{
    for (const BoardViewToolbar& toolbar : boardViewToolbars())
        if (toolbar.name == name)
            return &toolbar;
    return nullptr;
}

const BoardViewButton* toolbarDispatch(std::string_view toolbar, std::string_view key)
{
    const BoardViewToolbar* bar = boardViewToolbar(toolbar);
    if (!bar)
        return nullptr;
    for (const BoardViewButton& button : bar->buttons)
        if (button.key == key)
            return &button;
    return nullptr;
}

ImageList boardViewImages(std::string_view imageList)
{
    ImageList images;
    for (const BoardViewToolbar& toolbar : boardViewToolbars()) {
        if (toolbar.imageList != imageList)
            continue;
        for (const BoardViewButton& button : toolbar.buttons)
            images.add(QString::fromLatin1(button.key.data(), static_cast<int>(button.key.size())),
                badge(colourOf(imageList), button.icon));
    }
    return images;
}

const std::vector<std::string_view>& manualProgramMenuItems()
{
    static const std::vector<std::string_view> items
        = { "mnuBV_Manual_Program_Align", "mnuBV_Manual_Program_SP", "mnuBV_Manual_Program_SIL",
              "mnuBV_Manual_Program_SOIC", "mnuBV_Manual_Program_DIL", "mnuBV_Manual_Program_QFP",
              "mnuBV_Manual_Program_Copy_Component", "mnuBV_Manual_Program_Delete_Component",
              "mnuBV_Manual_Program_Pitch_Pins_Count" };
    return items;
}

const std::vector<std::string_view>& testPointMenuItems()
{
    static const std::vector<std::string_view> items
        = { "mnuBV_AllocateTestPoints", "mnuBV_AddTestPoint", "mnuBV_DeleteTestPoint",
              "mnuBV_OffsetTestPoint", "mnuBV_JogTestPointsOutward", "mnuBV_JogTestPointsInward",
              "mnuBV_RemoveComponentsTestPoints", "mnuBV_UndoTestPointMovements" };
    return items;
}

const std::vector<std::string_view>& keepOutMenuItems()
{
    static const std::vector<std::string_view> items
        = { "mnuBV_AddKeepOutPoint", "mnuBV_DeleteKeepOutPoint", "mnuBV_AddKeepOutComponent",
              "mnuBV_RemoveKeepOutComponent", "mnuBV_AdvancedKeepOutOptions" };
    return items;
}

} // namespace ktv
