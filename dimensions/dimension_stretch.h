// Stretching a plane dimension (types 0, 1, 2, 18) at division positions:
// each position takes an equal share of the change of length. Other
// dimensions of the merged set whose names contain this one's shape the
// stretch: a "FIX..." one keeps its span rigid (positions inside it are
// dropped), an "ARC..." one spreads the shares of the positions inside it
// evenly over its span. Distances run along the stretch line from its
// start S, in user coordinates on the plane's axes (i, j). Prefix dim_.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/renderer_records.h"

struct Document;
struct IntList;
struct DimensionGeometry;

struct StretchZone {
    double start, end;
};

struct StretchSection {
    double start, end;
    // While building: 0 free or FIX, 1 ARC; after splitting: the number
    // of positions inside an ARC section, 0 for the others.
    double kind_or_count;
    double consumed;  // positions before the section
};

struct StretchItem {
    int32_t number;  // point number or reference-point index
    int32_t owner;   // part of a point or part reference point, group of a group one
    double distance;
    double consumed, count, offset, length;
};

// Where the stretch runs from and which way.
struct StretchLine {
    int i = 1, j = 2, normal = 3;  // axes 1..3
    double start[2] = {0, 0};      // S on (i, j)
    double angle = 0;              // a, degrees
    double length = 0;             // Lline
    int sigma = 1;                 // -1 when S is the second measured point
    int backwards = 0;
};

// The whole stretch: positions are distances from the first measured point
// along the dimension line, ascending; the list is changed in place (turned
// to distances from S, positions in FIX zones dropped). 0 done (nothing
// moved when no position is left), -1 when the geometry fails.
int dim_stretch_divided(Document* doc, int index, const ViewTransform* camera, const char* name,
                        int first_new, const IntList* parts, const IntList* groups, double length,
                        double value, std::vector<double>* positions);

void dim_stretch_axes(Document* doc, int index, int* i, int* j);
// The stretch line and the FIX zones; -1 when the geometry fails.
int dim_division_line(Document* doc, int index, const ViewTransform* camera, const char* name,
                      int first_new, StretchLine* line, std::vector<StretchZone>* fix_zones);
int dim_runs_backwards(Document* doc, int index, const ViewTransform* camera, int i, int j);
void dim_arc_zones(Document* doc, int index, const ViewTransform* camera, const char* name,
                   int first_new, const StretchLine& line, const std::vector<double>& positions,
                   std::vector<StretchZone>* arc_zones);
void dim_drop_positions_in_zones(std::vector<double>* positions,
                                 const std::vector<StretchZone>& fix_zones);
void dim_clip_arc_zones(int n, const std::vector<StretchZone>& fix_zones,
                        std::vector<StretchZone>* arc_zones);
void dim_build_sections(const std::vector<StretchZone>& fix_zones,
                        const std::vector<StretchZone>& arc_zones, double line_length,
                        std::vector<StretchSection>* sections);
void dim_split_sections(std::vector<StretchSection>* sections,
                        const std::vector<double>& positions);
// Signed distance of (ci, cj) from S along the stretch line.
double dim_stretch_item(const StretchLine& line, double ci, double cj);
void dim_collect_stretch_items(Document* doc, const IntList* parts, const IntList* groups,
                               const StretchLine& line, std::vector<StretchItem>* points,
                               std::vector<StretchItem>* part_refs,
                               std::vector<StretchItem>* group_refs);
void dim_assign_sections(std::vector<StretchItem>* items,
                         const std::vector<StretchSection>& sections);
void dim_apply_section_moves(Document* doc, const StretchLine& line, double share,
                             const std::vector<StretchItem>& points,
                             const std::vector<StretchItem>& part_refs,
                             const std::vector<StretchItem>& group_refs);

// Lets the user pick division points on the dimension line: a pick of
// this dimension adds a marker and its distance from the line's start, a
// pick on a listed place removes both, the OK key ends. 1 with the
// distances, -1 when cancelled; the markers are gone either way.
int dim_pick_divisions(Document* doc, int index, std::vector<double>* positions,
                       const ViewTransform* camera);
