#pragma once

#include "base/GrafikiError.h"


#  include "chart/GrafikChart.h"
#include <QString>
