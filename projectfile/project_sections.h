// Layer, layer set, pen, camera, light, project header and version
// sections of a project file. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// current_format: INFO word 18 is at least 256; count: the layer count (256).
int projfile_read_layers(FILE* stream, int current_format, LayerTable* layers, int count,
                         ProjfileReader* reader);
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
// The project header and, behind it, the project's attribute set (base tag
// 311) with its numeric weight and multiplier when the Document has them.
// 0, or -1 on a write failure.
int projfile_write_project_header(Document* doc, FILE* stream);
// The project's attribute set (replacing the Document's), then its
// multiplier (1.0 unless the file holds one of magnitude above the
// tolerance) and its numeric weight (set only when the file holds one above
// the tolerance). 0.
int projfile_read_project_multiplier(FILE* stream, Document* doc, ProjfileReader* reader);
// An attribute set: the base section {1, item count}, then each of the
// fifteen text columns in which some item 1..item count has a text, as
// item-count rows of its width. 0 or -1.
int projfile_write_attr_texts(FILE* stream, AttributeColumns* set, int item_count, int base_tag);
// Items 1..item count of one text column (column points at item 0's row)
// as one section, ended. 0 or -1.
int projfile_write_text_column(FILE* stream, const char* column, int row_width, int item_count,
                               int tag);
int projfile_write_program_version(FILE* stream);
int projfile_write_command_history(FILE* stream);
