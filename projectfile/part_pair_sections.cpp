// Part-pair, Bezier-pair and cabinet-configuration sections. Not stored
// yet: the readers find nothing and the writers write nothing.
#include "projectfile/part_pair_sections.h"

#include "foundation/return_codes.h"

int projfile_read_part_pairs(FILE*, Document*, ProjfileReader*) { return KV_FAIL; }
int projfile_write_part_pairs(Document*, FILE*) { return KV_OK; }
int projfile_read_bezier(FILE*, Document*, ProjfileReader*) { return KV_OK; }
int projfile_write_bezier(Document*, FILE*) { return KV_OK; }
int projfile_read_cabinet_configs(FILE*, Document*, ProjfileReader*) { return KV_FAIL; }
