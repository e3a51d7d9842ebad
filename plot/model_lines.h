// Model viewports drawn as lines, for the plot devices that have no 3D
// renderer (printer, SVG, HPGL): the model's edges projected onto the sheet
// (outlines only for smooth edges, or the hidden-line drawing in solid
// mode), the hatch lines of hatched faces and the viewport's annotations.
// These are the base table's model, section and label view operations
// (declared in plot_device.h). Prefix plot_.
#pragma once

struct Document;
struct FlatTextStyle;
struct PlotDevice;
struct ViewCamera;
struct ViewTransform;

// One line to draw: two projected points, pen, line type and the running
// length along the model's edge chain at both ends (model units).
struct ModelEdgeSegment {
    int start;
    int end;
    int pen;
    int line_type;
    double start_length;
    double end_length;
};

// A projected point on the sheet, plot units.
struct SheetPoint {
    double x, y;
};

// Draws viewport (row, col) seen as view_type (above 10: 10 - type) through
// the device: edges unless the viewport's edge flag (4) is off or the
// device's model-line switch is set, then the annotations; group 0 is the
// whole model, else that part alone. camera and view are the viewport's.
void plot_draw_model_view(PlotDevice* dev, ViewCamera* camera, ViewTransform* view, int view_type,
                          const FlatTextStyle* flat_text, int row, int col, int group);

// The points (1-based, *points[1..*point_count]) and segments
// (*segments[1..*segment_count]) of the viewport's lines; both malloc'ed,
// the caller frees them. 0; -1 when an array cannot be had.
int plot_viewport_edges(Document* doc, int row, int col, int view_type, double alpha, double beta,
                        ViewCamera* camera, ViewTransform* view, int group, int* point_count,
                        SheetPoint** points, int* segment_count, ModelEdgeSegment** segments);
