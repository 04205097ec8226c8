#include "db/postgres/PostgresStore.h"
#include "db/sqlite/GraphLibrary.h"
#include "db/LibraryRules.h"
