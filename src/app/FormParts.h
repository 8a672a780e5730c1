#pragma once

#include "ChartTools.h"
#include "EquityCurveView.h"
#include "JournalView.h"
#include "TradingPanel.h"
#include "TrainingView.h"

namespace Ui {
class TForm1;
}

// The controls of the main window's form that each of its parts owns.
TrainingControls trainingControls(Ui::TForm1& ui);
TradingControls tradingControls(Ui::TForm1& ui);
JournalControls journalControls(Ui::TForm1& ui);
EquityControls equityControls(Ui::TForm1& ui);
ChartToolControls chartToolControls(Ui::TForm1& ui);
