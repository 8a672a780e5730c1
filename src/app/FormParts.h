#pragma once

#include "TrainingView.h"

namespace Ui {
class TForm1;
}

// The controls of the main window's form that each of its parts owns.
TrainingControls trainingControls(Ui::TForm1& ui);
