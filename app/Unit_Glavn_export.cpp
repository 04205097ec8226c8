#include "app/Unit_Glavn.h"

void TForm_Glavn::connectExportHandlers() {}
