// Parts-list definitions in the project file. Not stored yet: nothing is
// written and no lists are read.
#include "model/document.h"
#include "projectfile/services_used.h"

int pl_write_lists(FILE* /*stream*/, Document* /*doc*/) {
    return 0;
}

int pl_read_lists(FILE* /*stream*/, Document* /*doc*/, ProjfileReader* /*reader*/) {
    return -1;
}

// No lists are kept yet, so there are no ids to count.
void pl_update_max_ids(Document* /*doc*/) {}
