// Keeps the board model as it was when the keeper was made, so that a command that fails part way
// can put it back: the small parts are copied at once, each table only at its first change.
#pragma once

#include <memory>

#include "database/board_model.h"

namespace ktv
{

class BoardModelKeeper
{
public:
    explicit BoardModelKeeper(BoardModel& model);
    ~BoardModelKeeper();
    BoardModelKeeper(const BoardModelKeeper&) = delete;
    BoardModelKeeper& operator=(const BoardModelKeeper&) = delete;

    // Puts the model back as it was when the keeper was made.
    void restore();

private:
    struct Journal;
    struct Rest;
    BoardModel& model_;
    std::unique_ptr<Journal> journal_;
    std::unique_ptr<Rest> rest_;
};

} // namespace ktv
