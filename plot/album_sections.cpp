// Plot sheets in the project file. Not stored yet: nothing is written and
// no sheets are read.
#include "model/document.h"
#include "projectfile/services_used.h"

int plot_write_album(Document* /*doc*/, FILE* /*stream*/) { return 0; }

int plot_read_album(FILE* /*stream*/, Document* /*doc*/, ProjfileReader* /*reader*/) { return -1; }
