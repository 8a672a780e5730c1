#pragma once

#include "ChartTools.h"
#include "TrainingView.h"

namespace Ui {
class MainWindow;
}

// What the main window's form hands the chart's parts: the tabs the training view drives and the
// menu items the training view and the chart tools serve.
TrainingParts trainingPartsOf(Ui::MainWindow& form);
TrainingMenu trainingMenuOf(Ui::MainWindow& form);
ChartToolMenu chartToolMenuOf(Ui::MainWindow& form);
