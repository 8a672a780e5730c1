#include "Excursions.h"
