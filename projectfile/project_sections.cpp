// Layer, pen, camera, light, project header and version sections. Not stored
// yet: each reader reports its sections as missing, so the Document keeps its
// defaults, and each writer writes nothing.
#include "projectfile/project_sections.h"

#include "foundation/return_codes.h"

int projfile_read_layers(FILE*, int, LayerTable*, int, ProjfileReader*) { return KV_FAIL; }
int projfile_write_layers(FILE*, LayerTable*, int) { return KV_OK; }
int projfile_read_layer_sets(FILE*, LayerSetList*, ProjfileReader*) { return KV_FAIL; }
int projfile_write_layer_sets(FILE*, LayerSetList*) { return KV_OK; }
int projfile_read_plotter_pens(FILE*, Document*, ProjfileReader*) { return KV_FAIL; }
int projfile_write_plotter_pens(Document*, FILE*) { return KV_OK; }
int projfile_read_camera(FILE*, Document*, ProjfileReader*) { return KV_FAIL; }
int projfile_write_camera(FILE*, Document*) { return KV_OK; }
int projfile_read_lights(FILE*, Document*, ProjfileReader*) { return KV_FAIL; }
int projfile_write_lights(FILE*, Document*) { return KV_OK; }
int projfile_read_project_header(FILE*, ProjectHeader*, ProjfileReader*) { return KV_FAIL; }
int projfile_write_project_header(Document*, FILE*) { return KV_OK; }
int projfile_read_project_multiplier(FILE*, Document*, ProjfileReader*) { return KV_OK; }
int projfile_write_program_version(FILE*) { return KV_OK; }
int projfile_write_command_history(FILE*) { return KV_OK; }
