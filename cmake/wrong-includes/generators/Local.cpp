#include "Local.h"
#include "generators/Formulas.h"
