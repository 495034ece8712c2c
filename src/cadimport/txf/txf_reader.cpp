// The TXF read: its texts, the order of its passes and steps, and the menu entry.
#include "cadimport/common/cad_menu.h"
#include "cadimport/txf/txf_tables.h"

namespace ktv
{

void IP_TopCADV5_ReadPasses(CadRead& read, TxfTables& tables)
{
    // Every read starts from a cleared board.
    TxfProgress progress(read.progress());
    IP_GenCad_ClearBoardData(read.board);

    // The lines are split once; every pass walks them from the first.
    const TxfLines lines(read.text());
    // Version and unit are read and the version checked before any other section, so a file of
    // another version is refused before the longer passes run.
    IP_TopCADV5_CheckVersion(lines, tables);
    IP_TopCADV5_CheckVersionGate(tables);
    IP_TopCADV5_ReadComponentList(lines, tables, progress);
    IP_TopCADV5_ReadShapeDefinitions(lines, tables, progress);
    IP_TopCADV5_ReadPadstackList(lines, tables, progress);
    IP_TopCADV5_ReadPadParameters(lines, tables, progress);
    IP_TopCADV5_ReadNetList(lines, tables, progress);
    IP_TopCADV5_ReadViaDefinitions(lines, tables, progress);
    IP_TopCADV5_ReadTracksAndVias(lines, tables, progress);
    IP_TopCADV5_ReadLayers(lines, tables, progress);

    // Layers are numbered, then sorted, then indexed. TxfIndex and BuildLayerList rely on the
    // sorted numbers, and the index keeps a reference to tables, so it is built only after every
    // table is filled.
    IP_TopCADV5_NumberLayers(tables);
    IP_TopCADV5_SortLayers(tables);
    const TxfIndex index(tables);
    IP_TopCADV5_GenerateComponentPads(index, read.board, progress);
    // Runs after the component pads and vias are appended, because it renumbers the unconnected
    // ones.
    IP_TopCADV5_AddSinglePinNets(index, read.board);
    IP_TopCADV5_GenerateTracks(index, read.board, progress);
    IP_TopCADV5_BuildLayerList(tables, read.board);
}

const CadTextReader& txfReader()
{
    // Built once, on the first call; each read gets fresh tables through the passes lambda.
    static const CadTextReader reader = [] {
        CadTextReader r;
        CadReaderTexts& t = r.texts;
        t.dialogTitle = "Read TopCAD ";
        t.filter = "TXF (*.txf)|*.txf";
        t.failureText = kTxfFailureText;
        t.failureNamesFile = true;
        // Single-pin nets and the layer list are the reader's own steps.
        t.repaintBeforeRead = false;
        t.passesBuildLayerList = true;
        r.passes = [](CadRead& read) {
            TxfTables tables;
            IP_TopCADV5_ReadPasses(read, tables);
        };
        return r;
    }();
    return reader;
}

bool IP_TopCADV5_ReadTXF(ImportContext& context, BoardModel& target)
{
    return IP_ReadCadFile(context, txfReader(), target);
}

bool IP_TopCADV5_ReadTXF(ImportContext& context)
{
    return IP_TopCADV5_ReadTXF(context, gBoardModel);
}

void registerTxfReaders()
{
    // The cast picks the one-argument overload, the one that reads into gBoardModel.
    registerCadReader(
        "IP_TopCADV5_ReadTXF", static_cast<bool (*)(ImportContext&)>(IP_TopCADV5_ReadTXF));
}

} // namespace ktv
