/*
 * Takes a copy of the board model's fixed parts when a keeper is made, and journals the pad,
 * test-point and visual-compare tables. The keeper installs its Journal as the active table
 * journal, which grants each watched table one first change and stores the put-back closure that
 * comes with the following keep(). restore() runs those closures newest first, then copies the
 * fixed parts back, except for the alignment parts that keepAlignment() has made final. Keepers
 * nest: each remembers the journal that was active before it and puts that journal back when it is
 * destroyed or restores.
 */
#include "database/model_keeper.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace ktv
{

// Each watched table is saved at most once per keeper; release() marks a table as saved, so no
// copy of it is taken afterwards.
struct BoardModelKeeper::Journal final : TableJournal {
    struct Watched {
        const void* table;
        bool saved = false;
    };
    struct Undo {
        const void* table;
        std::function<void()> putBack;
    };
    std::vector<Watched> watched;
    std::vector<Undo> undo;
    TableJournal* previous = nullptr;

    // The table whose first change was just granted: its contents come with the keep() that
    // follows.
    const void* saving = nullptr;

    // True only for a watched table that is not saved yet, which it marks saved and notes in
    // `saving`. An unwatched or already-saved table gets false, so its change is not recorded.
    bool firstChange(const void* table) override
    {
        for (Watched& w : watched) {
            if (w.table != table)
                continue;
            if (w.saved)
                return false;
            w.saved = true;
            saving = table;
            return true;
        }
        return false;
    }
    // Pairs the closure with the table noted by the last granted firstChange and clears the note.
    // A keep() that follows no granted firstChange is filed under a null table, and release()
    // never drops it.
    void keep(std::function<void()> u) override
    {
        undo.push_back({ std::exchange(saving, nullptr), std::move(u) });
    }
    // The table's changes are final: its saved contents are dropped, and it is not saved again.
    void release(const void* table)
    {
        for (Watched& w : watched)
            if (w.table == table)
                w.saved = true;
        // Drops the undo closures already taken for the table, so restore() leaves that table's
        // current contents in place.
        std::erase_if(undo, [table](const Undo& u) { return u.table == table; });
    }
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

    // Holds every keeper alive, in order of creation; keepAlignmentChanges() reaches them all.
    std::vector<BoardModelKeeper*>& liveKeepers()
    {
        static std::vector<BoardModelKeeper*> keepers;
        return keepers;
    }

    // The parts of the model outside its growable tables, in both directions.
    template <class From, class To> void copyRest(From& from, To& to)
    {
        // The constructor uses this from the model to Rest, and restore() uses it from Rest to the
        // model. A field added to Rest must also be added here, or restore() leaves it as the
        // command left it.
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
    // Only these three tables get their contents saved at their first change.
    journal_->watched
        = { { &model_.PadTable }, { &model_.TestPointTable }, { &model_.VisualCompareFrames } };
    // The journal chains to whichever journal was active, so an inner keeper does not lose the
    // outer keeper's place.
    journal_->previous = activeTableJournal();
    activeTableJournal() = journal_.get();
    liveKeepers().push_back(this);
}

BoardModelKeeper::~BoardModelKeeper()
{
    // The previous journal comes back only while this journal is still the active one. A keeper
    // that has already restored, or is not the innermost, leaves the active journal alone.
    std::erase(liveKeepers(), this);
    if (activeTableJournal() == journal_.get())
        activeTableJournal() = journal_->previous;
}

void BoardModelKeeper::keepAlignment(AlignmentChange change)
{
    // Any change makes the not-aligned flag final; only the first Alignment also releases the
    // tables.
    flagKept_ = true;
    if (change != AlignmentChange::Alignment || alignmentKept_)
        return;
    alignmentKept_ = true;
    // The first point translates every pad and test point: those tables are the alignment's now,
    // and no copy of them is taken for the rest of the command.
    journal_->release(&model_.PadTable);
    journal_->release(&model_.TestPointTable);
}

void keepAlignmentChanges(AlignmentChange change)
{
    for (BoardModelKeeper* keeper : liveKeepers())
        keeper->keepAlignment(change);
}

void BoardModelKeeper::restore()
{
    // Putting back is no change to keep.
    if (activeTableJournal() == journal_.get())
        activeTableJournal() = journal_->previous;
    // Runs newest first, so a closure taken later is undone before one taken earlier.
    for (auto it = journal_->undo.rbegin(); it != journal_->undo.rend(); ++it)
        it->putBack();
    journal_->undo.clear();
    // Copying the model's current value into rest_ makes the copy at the end write that same value
    // back, so the kept part stays as the command left it.
    if (flagKept_)
        rest_->BoardNotAligned = model_.BoardNotAligned;
    if (alignmentKept_) {
        rest_->ProberAlignment = model_.ProberAlignment;
        // A move is enough here, because copyRest() below copies the tracks straight back into the
        // model.
        rest_->Tracks = std::move(model_.Tracks);
    }
    copyRest(*rest_, model_);
}

} // namespace ktv
