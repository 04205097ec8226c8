#pragma once

// A line with a list's marks [a; b] \
   and a backslash at its end.
#include "generators/Formulas.h"
