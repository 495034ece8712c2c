// The GenCAD read: its texts, the order of its passes and the menu entry.
#include "cadimport/neutral/gencad_tables.h"

#include <optional>
#include <string>

namespace ktv
{

// Clears the board and the tables, runs the section passes, indexes the tables, and then builds
// the layers, pads, tracks, single-pin nets and layer list in that order, adding a warning when
// pads were left out.
void IP_GenCad_ReadPasses(CadRead& read, GenCadTables& tables)
{
    CadProgress& progress = read.progress();
    IP_GenCad_ClearBoardData(read.board);
    IP_GenCad_ClearTables(tables);

    struct Section {
        const char* status;
        void (*pass)(const GenCadLines&, GenCadTables&);
    };
    static constexpr Section kSections[] = {
        { "2/14 - Reading Header...", IP_GenCad_ReadHeader },
        { "4/14 - Reading Pads...", IP_GenCad_ReadPads },
        { "5/14 - Reading Pad stacks...", IP_GenCad_ReadPadstacks },
        { "6/14 - Reading Shapes...", IP_GenCad_ReadShapes },
        { "7/14 - Reading Components...", IP_GenCad_ReadComponents },
        { "8/14 - Reading Signals...", IP_GenCad_ReadSignals },
        { "9/14 - Reading Tracks...", IP_GenCad_ReadTracks },
        { "10/14 - Reading Routes & Vias...", IP_GenCad_ReadRoutes },
    };
    // The lines are split once, in the first pass; every pass walks them.
    std::optional<GenCadLines> lines;
    for (const Section& section : kSections) {
        read.status(section.status);
        // The text is split on the first pass only, after that pass's status is shown, and the one
        // GenCadLines then serves all eight passes.
        if (!lines)
            lines.emplace(read.text());
        section.pass(*lines, tables);
        progress.yield();
    }
    // Comes after every read pass because it indexes the tables those passes fill, and before the
    // builders, which look everything up through the index.
    IP_GenCad_IndexTables(tables);

    read.status("11/14 - Building Layers...");
    // Must come before the pad and track builders because it fills the layer codes they look up;
    // indexing again afterwards would reset those codes.
    IP_GenCad_BuildLayers(tables);
    read.status("12/14 - Building Pads & Components...");
    const std::size_t tooLarge = IP_GenCad_BuildPadsAndComponents(tables, read.board, progress);
    read.status("13/14 - Building Tracks...");
    IP_GenCad_BuildTracks(tables, read.board, progress);
    read.status("Finalising...");
    IP_GenCad_AddSinglePinNets(tables, read.board);
    IP_GenCad_FillLayerCombo(tables, read.board);
    // With tooLarge 1 the warning reads "1 pad was left out..."; with 3 it reads "3 pads were left
    // out...".
    if (tooLarge > 0)
        read.warnings.push_back(std::to_string(tooLarge)
            + (tooLarge == 1 ? " pad was" : " pads were")
            + " left out for being larger than 1000 thou.");
}

const CadTextReader& gencadReader()
{
    static const CadTextReader reader = [] {
        CadTextReader r;
        CadReaderTexts& t = r.texts;
        t.dialogTitle = "Read GenCAD ";
        t.filter = "CAD (*.cad)|*.cad";
        t.failureText = kGenCadFailureText;
        t.preparingText = "1/14 - Preparing File...";
        // Single-pin nets and the layer list are the reader's own, under "Finalising...".
        t.repaintBeforeRead = false;
        t.passesBuildLayerList = true;
        t.clearStatusOnFailure = true;
        r.passes = [](CadRead& read) {
            // The tables live for one read only, so each read starts from fresh tables.
            GenCadTables tables;
            IP_GenCad_ReadPasses(read, tables);
        };
        return r;
    }();
    return reader;
}

bool IP_GenCad_ReadGenCAD(ImportContext& context, BoardModel& target)
{
    return IP_ReadCadFile(context, gencadReader(), target);
}

bool IP_GenCad_ReadGenCAD(ImportContext& context)
{
    // Reads into the global board model gBoardModel.
    return IP_GenCad_ReadGenCAD(context, gBoardModel);
}

} // namespace ktv
