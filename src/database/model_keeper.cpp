#include "database/model_keeper.h"

#include <functional>
#include <vector>

namespace ktv
{

struct BoardModelKeeper::Journal final : TableJournal {
    struct Watched {
        const void* table;
        bool saved = false;
    };
    std::vector<Watched> watched;
    std::vector<std::function<void()>> undo;
    TableJournal* previous = nullptr;

    bool firstChange(const void* table) override
    {
        for (Watched& w : watched) {
            if (w.table != table)
                continue;
            if (w.saved)
                return false;
            w.saved = true;
            return true;
        }
        return false;
    }
    void keep(std::function<void()> u) override { undo.push_back(std::move(u)); }
};

// The parts of the model outside its growable tables.
struct BoardModelKeeper::Rest {
    TrackSegmentArrays Tracks;
    CriticalNetList CriticalNets;
    std::vector<std::string> LayerList;
    std::string LayerCodeThrough, LayerCodeTop, LayerCodeBottom;
    LayerCode DisplayLayer = 0;
    std::int16_t DisplayPads = 0, DisplaySolidPads = 0, DisplayTracks = 0, DisplayTestPoints = 0,
                 HighlightAllLayers = 0;
    NetHighlight HighlightNet1, HighlightNet2;
    std::array<AlignmentPoint, 3> ProberAlignment {};
    FixedText<1000> BoardNotes;
    std::string JobPath;
    std::int16_t TestPointsChanged = 0, BoardNotAligned = 0;
    std::int32_t ProberSafeFlyHeight = 0, AutoAlignParam1 = 0, AutoAlignParam2 = 0;
    std::string SchematicPath;
    std::int16_t ZelOptionPresent = 0;
    JobTestProperties SetASA;
    AllocationOptions TPA;
};

namespace
{

    // The parts of the model outside its growable tables, in both directions.
    template <class From, class To> void copyRest(From& from, To& to)
    {
        to.Tracks = from.Tracks;
        to.CriticalNets = from.CriticalNets;
        to.LayerList = from.LayerList;
        to.LayerCodeThrough = from.LayerCodeThrough;
        to.LayerCodeTop = from.LayerCodeTop;
        to.LayerCodeBottom = from.LayerCodeBottom;
        to.DisplayLayer = from.DisplayLayer;
        to.DisplayPads = from.DisplayPads;
        to.DisplaySolidPads = from.DisplaySolidPads;
        to.DisplayTracks = from.DisplayTracks;
        to.DisplayTestPoints = from.DisplayTestPoints;
        to.HighlightAllLayers = from.HighlightAllLayers;
        to.HighlightNet1 = from.HighlightNet1;
        to.HighlightNet2 = from.HighlightNet2;
        to.ProberAlignment = from.ProberAlignment;
        to.BoardNotes = from.BoardNotes;
        to.JobPath = from.JobPath;
        to.TestPointsChanged = from.TestPointsChanged;
        to.BoardNotAligned = from.BoardNotAligned;
        to.ProberSafeFlyHeight = from.ProberSafeFlyHeight;
        to.AutoAlignParam1 = from.AutoAlignParam1;
        to.AutoAlignParam2 = from.AutoAlignParam2;
        to.SchematicPath = from.SchematicPath;
        to.ZelOptionPresent = from.ZelOptionPresent;
        to.SetASA = from.SetASA;
        to.TPA = from.TPA;
    }

} // namespace

BoardModelKeeper::BoardModelKeeper(BoardModel& model)
    : model_(model)
    , journal_(std::make_unique<Journal>())
    , rest_(std::make_unique<Rest>())
{
    copyRest(model_, *rest_);
    journal_->watched
        = { { &model_.PadTable }, { &model_.TestPointTable }, { &model_.VisualCompareFrames } };
    journal_->previous = activeTableJournal();
    activeTableJournal() = journal_.get();
}

BoardModelKeeper::~BoardModelKeeper()
{
    if (activeTableJournal() == journal_.get())
        activeTableJournal() = journal_->previous;
}

void BoardModelKeeper::restore()
{
    // Putting back is no change to keep.
    if (activeTableJournal() == journal_.get())
        activeTableJournal() = journal_->previous;
    for (auto it = journal_->undo.rbegin(); it != journal_->undo.rend(); ++it)
        (*it)();
    journal_->undo.clear();
    copyRest(*rest_, model_);
}

} // namespace ktv
