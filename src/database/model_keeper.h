// Keeps the board model as it was when the keeper was made, so that a command that fails part way
// can put it back: the small parts are copied at once, each table only at its first change.
#pragma once

#include <memory>

#include "database/board_model.h"

namespace ktv
{

// What of the prober's alignment a command's own work has made final.
enum class AlignmentChange {
    // The not-aligned flag: something made the board's placement unknown (the board mapping off, a
    // safety circuit that tripped).
    NotAlignedFlag,
    // An alignment has begun: the flag, the alignment points with their measured positions and
    // heights, and the board data that the first point translates.
    Alignment,
};

// The motion library's board mapping changes with the alignment, and nothing puts it back with the
// model: a failed command that put back the flag, the points or the translated board would leave
// the model claiming an alignment the machine does not hold, or the points and board out of step
// with the correction the library holds. Every keeper alive leaves that part as the command's work
// left it; the rest of the model is still put back.
void keepAlignmentChanges(AlignmentChange change);

class BoardModelKeeper
{
public:
    explicit BoardModelKeeper(BoardModel& model);
    ~BoardModelKeeper();
    BoardModelKeeper(const BoardModelKeeper&) = delete;
    BoardModelKeeper& operator=(const BoardModelKeeper&) = delete;

    // Puts the model back as it was when the keeper was made, but for the part of the alignment
    // kept final.
    void restore();
    // From now on `change` is final: restore() leaves it as it is then.
    void keepAlignment(AlignmentChange change);

private:
    struct Journal;
    struct Rest;
    BoardModel& model_;
    std::unique_ptr<Journal> journal_;
    std::unique_ptr<Rest> rest_;
    bool flagKept_ = false;
    bool alignmentKept_ = false;
};

} // namespace ktv
