// Hatches in the project file. The 2D drawing module does not store them
// yet: the writers write nothing and the readers find nothing.
#include "model/document.h"
#include "projectfile/services_used.h"

int hatch_write_styles(Document* /*doc*/, FILE* /*stream*/) {
    return 0;
}
int hatch_write_patterns(Document* /*doc*/, FILE* /*stream*/) {
    return 0;
}
int hatch_write_face_hatch_keys(const int* /*values*/, int /*F*/, FILE* /*stream*/) {
    return 0;
}
int hatch_write_face_covering_ids(const int* /*values*/, int /*F*/, FILE* /*stream*/) {
    return 0;
}
int hatch_read_styles(FILE* /*stream*/, Document* /*doc*/, int /*face_count*/,
                      ProjfileReader* /*reader*/) {
    return -1;
}
