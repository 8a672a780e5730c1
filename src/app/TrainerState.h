#pragma once

// The counters of the main window that config.ini keeps besides the texts of its controls.
struct TrainerState {
    int TradeCount = 1;
    int WinCount = 0;
    int TradeInterval = 0;
    int TrainingCycles = 1;
};
