#include "db/GraphStore.h"
