#include "export/StoreWriter.h"

#include "db/GraphStore.h"
#include "model/StoredGraph.h"
