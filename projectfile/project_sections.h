// Layer, layer set, pen, camera, light, project header and version
// sections of a project file. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// current_format: INFO word 18 is at least 256; count: the layer count (256).
int projfile_read_layers(FILE* stream, int current_format, LayerTable* layers, int count, ProjfileReader* reader);
int projfile_write_layers(FILE* stream, LayerTable* layers, int count);
int projfile_read_layer_sets(FILE* stream, LayerSetList* sets, ProjfileReader* reader);
int projfile_write_layer_sets(FILE* stream, LayerSetList* sets);
// -1 when the file has no plotter pen count (the caller then sets the
// default screen pen colours).
int projfile_read_plotter_pens(FILE* stream, Document* doc, ProjfileReader* reader);
int projfile_write_plotter_pens(Document* doc, FILE* stream);
int projfile_read_camera(FILE* stream, Document* doc, ProjfileReader* reader);
int projfile_write_camera(FILE* stream, Document* doc);
int projfile_read_lights(FILE* stream, Document* doc, ProjfileReader* reader);
int projfile_write_lights(FILE* stream, Document* doc);
int projfile_read_project_header(FILE* stream, ProjectHeader* header, ProjfileReader* reader);
int projfile_write_project_header(Document* doc, FILE* stream);
int projfile_read_project_multiplier(FILE* stream, Document* doc, ProjfileReader* reader);
int projfile_write_program_version(FILE* stream);
int projfile_write_command_history(FILE* stream);
