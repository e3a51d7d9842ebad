// What the unit change uses from the subsystems above the model (project
// files, dimensions, 2D drawing, 3D views). Each function is defined by the
// subsystem that owns it; the final link resolves them.
#pragma once

struct Document;
struct CabinetConfig;

// Project files: takes an undo snapshot of the document as it stands.
void projfile_undo_checkpoint(Document* doc);
// Project files: get/set (-1 only reads) whether undo snapshots are armed.
int projfile_undo_snapshots_armed(int value);
// Dimensions: scales every dimension by the factor; `inch_changed` when the
// unit went between inch and metric.
void dim_rescale(Document* doc, double factor, int inch_changed);
// Dimensions: converts a cabinet configuration's dimension style record.
void unit_convert_dimension_style(Document* doc, CabinetConfig* config, double factor);
// 2D drawing: scales the two lengths of text `text` / text reference point
// `point` by the factor.
void text2d_scale_text(Document* doc, int text, double factor);
void text2d_scale_point(Document* doc, int point, double factor);
// 3D views: refresh after a model change; the flag is the sections'
// regeneration mode (0 none, 1 with an undo checkpoint, 3 without).
// Answers the views' result.
int view_refresh_after_change(Document* doc, int flag);

// ---- what the stand-ins were asked (tests) -------------------------------------------
struct UnitChangeCalls {
    int style_conversions = 0;
    int view_refreshes = 0;
};
UnitChangeCalls& unit_change_calls();
