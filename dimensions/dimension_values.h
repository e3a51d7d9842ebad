// Parametric dimension values: a new value for a dimension stretches the
// chosen parts beyond one or more planes across it, so that the dimension
// then measures that value. The value comes from the caller or from the
// parameter value dialog. dim_set_value itself is declared with its
// callers in model/services_used.h. Prefix dim_.
#pragma once

#include "dimensions/dimension_geometry.h"
#include "foundation/renderer_records.h"

struct Document;
struct IntList;

// What a stretch over several sections takes at its first section and
// reuses for the later ones, so that every plane is placed on the
// unstretched dimension. Lives for one call of dim_set_value.
struct StretchRun {
    int stored = 0;
    DimensionGeometry geometry{};
    double start[3] = {0, 0, 0};
    double direction[3] = {0, 0, 0};
};

// The camera of the standard view of the dimension's plane, fitted to the
// model with the Document's axonometric angles.
ViewTransform dim_plane_camera(Document* doc, int index);

// Asks the new value with the parameter value dialog: the offered values
// (cells 1..value_count of `values`; the current length when there are
// none), more than one section announced in the prompt line. 1 with the
// value, -2 when cancelled, -1 when the text is no usable length (or the
// user aborted, or it is 0).
int dim_ask_value(Document* doc, int index, int section_count, double current, int value_count,
                  const char (*values)[25], double* value);
// Runs the dialog until OK leaves a text that is not empty: 1 with the
// text (size bytes), -1 on Cancel.
int dim_edit_value(Document* doc, char* text, int size, int value_count, const char (*values)[25],
                   double current);

// The plain stretch of n sections (planes from the far end towards the
// start) by the difference; with one section, other dimensions above
// first_new on the same axis keep their text beside the stretched end.
// The direction of a 3D stretch goes into direction (3 doubles, may be
// null). 0, or -1 for a dimension whose geometry fails.
int dim_stretch_simple(Document* doc, int index, const ViewTransform* camera, int first_new,
                       int section_count, double length, double difference, const IntList* parts,
                       const IntList* groups, StretchRun* run, double* direction);
// The fitted stretch of a placeholder's replacement (plane types): the
// start turned to the second measured point when the reference points
// ref_point1 -> ref_point2 of ref_part run against the dimension; the
// length measured again between sections; group reference points stay.
int dim_stretch_fitted(Document* doc, int index, const ViewTransform* camera, int first_new,
                       int section_count, double length, double difference, int ref_part,
                       int ref_point1, int ref_point2, const IntList* parts);
// The start of the fitted stretch and its direction d (both 3 doubles, the
// plane's normal component 0); 1 when the start was turned to the second
// point (d then negated), else 0.
int dim_fit_start(Document* doc, int index, const DimensionGeometry& g, int ref_part,
                  int ref_point1, int ref_point2, double start[3], double d[3]);
