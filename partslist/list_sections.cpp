// Parts-list definitions in the project file. Not stored yet: nothing is
// written and no lists are read.
#include "model/document.h"
#include "partslist/list_defs.h"
#include "projectfile/services_used.h"

int pl_write_lists(FILE* /*stream*/, Document* /*doc*/) {
    return 0;
}

int pl_read_lists(FILE* /*stream*/, Document* /*doc*/, ProjfileReader* /*reader*/) {
    return -1;
}

// Lists read keep their ids: the counters follow the largest ids in use.
void pl_update_max_ids(Document* doc) {
    pl_max_list_id(doc);
    pl_max_column_id(doc);
}
