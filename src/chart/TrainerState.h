#pragma once

#include "Tstock.h"

#include <QString>
#include <memory>

// The training state the main window owns besides the texts of its controls: the current quote
// series and the counters that config.ini keeps.
struct TrainerState {
    std::unique_ptr<Tstock> CurStock; // replaced at every settings load
    QString UserName;                 // the logged-in user, as typed at login
    int TradeCount = 1;
    int WinCount = 0;
    int TradeInterval = 0;
    int TrainingCycles = 1;
};
