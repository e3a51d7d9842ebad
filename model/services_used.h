// What the document model uses from the subsystems above it. Each function
// is defined by the subsystem that owns it (project files, application
// shell, renderer, input, dimensions, 2D drawing); the model calls them by
// name and the final link resolves them.
#pragma once

#include <string_view>

#include "model/document.h"
#include "model/line_types.h"

struct Point3;

// ---- project files -----------------------------------------------------------
// Get/set (-1 only reads) of the flag that a fresh empty document needs no
// undo snapshot; returns the flag.
int projfile_fresh_document_flag(int value);
// Frees the five project preview images and clears the slots.
void projfile_free_thumbnails(Document* doc);

// ---- application shell --------------------------------------------------------
// A box with an OK button titled with the product name (the foundation
// declares the same function).
void ui2_message_box(std::string_view text);
void ui2_read_dimension_units(void* app, Document* doc);
void ui2_read_dimension_styles(void* app, Document* doc, const char* section,
                               DimensionSettings* block, DimensionSettings* stored);
void ui2_read_plotter_pens(void* app, Document* doc);
void ui2_read_raytrace_background(void* app, Document* doc);
void ui2_read_background_colours(void* app, Document* doc);
void ui2_read_import_settings(void* app, Document* doc);
void ui2_read_project_header_settings(void* app, Document* doc);
Document* ui2_reset_document_start_state(Document* doc);

// ---- renderer (line types) -------------------------------------------------------
// Zeroes one line type's texture record (scale 1.0), deleting nothing.
void ogl2_linetype_textures_reset(LineTypeTexture* record);
// Deletes the record's textures when it holds any, then zeroes it (scale 1.0).
void ogl2_linetype_textures_free(LineTypeTexture* record);

// ---- renderer -------------------------------------------------------------------
void ogl2_group_caches_free_all(Document* doc);

// ---- interactive input --------------------------------------------------------
// Puts a text (up to 256 characters) into prompt text 1 of the main frame.
void input_prompt1_set(const char* text);
// -1 only reads, 0 switches off, above 0 on; answers the state before the call.
int input_ucs_enabled(Document* doc, int value);
void input_ucs_to_world(const Document& doc, Point3* out, const Point3* in, int origin_flag);
void input_world_to_ucs(const Document& doc, Point3* out, const Point3* in, int origin_flag);
void pick_clear_highlights();
void snap_aux_reset(Document* doc);
void snap_aux_free(Document* doc);

// ---- dimensions -----------------------------------------------------------------
// Appends a dimension slot; its number, or -1 when the table cannot grow.
int dim_add(Document* doc);
// Copies source dimension `source_number` of `source` into slot `target_number`
// of `doc`, shifting its references by the offsets.
int dim_copy_from(Document* doc, int target_number, int source_number,
                  const DimensionMergeOffsets* offsets, const DimensionRecord* source_records,
                  const DimensionRemap* remap);

// ---- 2D drawing -----------------------------------------------------------------
// Get/set (-1 only reads) of the geometry-changed flag of the section generator.
int section_generation_mark(int value);
void hatch_clear_face_entry(Document* doc, int face);
