#pragma once

#include "AccountModel.h"

// The counters config.ini keeps besides the texts of the controls: the account's own.
using TrainerState = AccountCounters;
