#include "db/sqlite/GraphDatabase.h"
#include "app/Unit_Glavn.h"
