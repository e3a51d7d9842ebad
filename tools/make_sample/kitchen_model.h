// Boards and the sample kitchen, built through the model API. Shared by the
// sample maker, the project file tests and the project file benchmark.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "model/attribute_columns.h"
#include "model/drawing_units.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/scales_images.h"

namespace kitchen {

// Pens of the board kinds, so that the kinds show apart in the views.
enum Pen : int { kCarcassPen = 2, kFrontPen = 5, kWorktopPen = 7, kPlinthPen = 9 };
// Layers of the board kinds (the plinth lies with the carcasses).
enum Layer : int { kCarcassLayer = 2, kFrontLayer = 3, kWorktopLayer = 4 };

inline int layer_of_pen(int pen) {
    return pen == kFrontPen ? kFrontLayer : pen == kWorktopPen ? kWorktopLayer : kCarcassLayer;
}

// The default pens of a started program (screen and print colours, widths),
// so that a written project is not drawn in black pens.
inline void default_pens(Document* doc) {
    doc_monitor_pen_colours_defaults(doc->pens.screen);
    double print[20][3];
    doc_plot_pens_defaults(&doc->pens.widths[1], print);
    for (int pen = 1; pen <= 20; ++pen)
        for (int c = 0; c < 3; ++c)
            doc->pens.print[pen][c] = doc->pens.print_edited[pen][c] = print[pen - 1][c];
}

// The layer table with the three named layers of the kitchen, each drawn
// with the pen of its boards. False when the table cannot be had.
inline bool add_layers(Document* doc) {
    if (doc_layer_table_alloc(&doc->layers, kLayerCount) != 0) return false;
    doc_layer_table_defaults(&doc->layers);
    const struct {
        int layer;
        const char* name;
        int pen;
    } named[] = {{kCarcassLayer, "Carcasses", kCarcassPen},
                 {kFrontLayer, "Fronts", kFrontPen},
                 {kWorktopLayer, "Worktop", kWorktopPen}};
    for (const auto& n : named) {
        std::snprintf(doc->layers.names[n.layer], kLayerNameLength, "%s", n.name);
        doc->layers.pens[n.layer] = n.pen;
    }
    return true;
}

// A board: an axis-parallel box of 8 points, 12 edges and 6 faces made one
// part, with its corners as reference points (bottom four, then top four,
// `ref_points` of them) and its own coordinate system at its first corner.
// Answers the part number, or -1.
inline int add_board(Document* doc, double x, double y, double z, double dx, double dy, double dz,
                     int pen, int ref_points = 4) {
    const int fp = doc->points.count + 1;
    const double px[8] = {x, x + dx, x + dx, x, x, x + dx, x + dx, x};
    const double py[8] = {y, y, y + dy, y + dy, y, y, y + dy, y + dy};
    const double pz[8] = {z, z, z, z, z + dz, z + dz, z + dz, z + dz};
    for (int i = 0; i < 8; ++i)
        if (doc_add_point(doc, 0, px[i], py[i], pz[i], 0) < 0) return -1;
    // Faces: bottom, top, front, right, back, left (point numbers of the board).
    static constexpr int kFaces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                         {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    const int ff = doc->faces.count + 1;
    for (const auto& f : kFaces) {
        const int list[5] = {0, fp + f[0] - 1, fp + f[1] - 1, fp + f[2] - 1, fp + f[3] - 1};
        if (doc_add_face(doc, 0, 4, list) < 0) return -1;
    }
    // Edges with the two faces they bound (face numbers of the board).
    static constexpr int kEdges[12][4] = {{1, 2, 1, 3}, {2, 3, 1, 4}, {3, 4, 1, 5}, {4, 1, 1, 6},
                                          {5, 6, 2, 3}, {6, 7, 2, 4}, {7, 8, 2, 5}, {8, 5, 2, 6},
                                          {1, 5, 3, 6}, {2, 6, 3, 4}, {3, 7, 4, 5}, {4, 8, 5, 6}};
    const int fe = doc->edges.count + 1;
    for (const auto& e : kEdges)
        if (doc_add_edge(doc, 0, fp + e[0] - 1, fp + e[1] - 1, ff + e[2] - 1, ff + e[3] - 1, 1,
                         pen) < 0)
            return -1;
    const int part = doc_add_part(doc, 0);
    if (part < 0) return -1;
    doc_part_set_entry(doc, part, 1, fp, fp + 7, ff, ff + 5, fe, fe + 11);
    if (doc->layers.names) doc_part_set_layer(doc, part, layer_of_pen(pen));

    if (ref_points > 0) {
        RefPointTable& t = doc->part_refpts;
        const size_t n = static_cast<size_t>(ref_points);
        t.coords[part] = static_cast<double*>(std::calloc(3 * (n + 3), sizeof(double)));
        t.types[part] = static_cast<int*>(std::calloc(n + 1, sizeof(int)));
        t.ids[part] = static_cast<int*>(std::calloc(n + 1, sizeof(int)));
        if (!t.coords[part] || !t.types[part] || !t.ids[part]) return -1;
        for (int j = 1; j <= ref_points; ++j) {
            const int c = (j - 1) % 8;
            t.coords[part][3 * j + 1] = px[c];
            t.coords[part][3 * j + 2] = py[c];
            t.coords[part][3 * j + 3] = pz[c];
            t.types[part][j] = j <= 4 ? 1 : 2;
            t.ids[part][j] = ++doc->refpoint_id_max;
        }
        doc_part_set_ref_point_count(doc, part, ref_points);
    }
    if (doc->own_coos) {
        double* s = doc->own_coos + 6 * part;
        s[0] = x;
        s[1] = y;
        s[2] = z;
        s[3] = 0.0;
        s[4] = 0.0;
        s[5] = 0.0;
    }
    return part;
}

// Makes the parts first..first + 4 of a cabinet one group.
inline bool group_cabinet(Document* doc, int first) {
    const int parts[6] = {0, first, first + 1, first + 2, first + 3, first + 4};
    return doc_group_new(doc, 5, parts) > 0;
}

// A base cabinet: two sides, bottom, back and a door, `width` wide, one group.
inline bool add_base_cabinet(Document* doc, double x, double width) {
    const double depth = 560.0, height = 720.0, t = 19.0, plinth = 100.0;
    const double z = plinth;
    const int first = doc->parts.count + 1;
    return add_board(doc, x, 0, z, t, depth, height, kCarcassPen) > 0 &&
           add_board(doc, x + width - t, 0, z, t, depth, height, kCarcassPen) > 0 &&
           add_board(doc, x + t, 0, z, width - 2 * t, depth, t, kCarcassPen) > 0 &&
           add_board(doc, x + t, depth - 8, z + t, width - 2 * t, 8, height - t, kCarcassPen) > 0 &&
           add_board(doc, x + 2, -t, z + 2, width - 4, t, height - 4, kFrontPen) > 0 &&
           group_cabinet(doc, first);
}

// A wall cabinet: two sides, bottom, top and a door, one group.
inline bool add_wall_cabinet(Document* doc, double x, double width) {
    const double depth = 350.0, height = 700.0, t = 19.0, z = 1450.0;
    const int first = doc->parts.count + 1;
    return add_board(doc, x, 0, z, t, depth, height, kCarcassPen) > 0 &&
           add_board(doc, x + width - t, 0, z, t, depth, height, kCarcassPen) > 0 &&
           add_board(doc, x + t, 0, z, width - 2 * t, depth, t, kCarcassPen) > 0 &&
           add_board(doc, x + t, 0, z + height - t, width - 2 * t, depth, t, kCarcassPen) > 0 &&
           add_board(doc, x + 2, -t, z + 2, width - 4, t, height - 4, kFrontPen) > 0 &&
           group_cabinet(doc, first);
}

// The sample kitchen: three base cabinets on a plinth under one worktop,
// and two wall cabinets, in millimetres at scale 1:1, carcasses, fronts and
// worktop each on a layer of their own, each cabinet a group. False when the model
// could not grow.
inline bool build_kitchen(Document* doc) {
    unit_set_drawing_unit(doc, "mm", 0);
    doc_set_drawing_scale(doc, 1.0, 1);
    if (!add_layers(doc)) return false;
    const double widths[3] = {600.0, 450.0, 600.0};
    double x = 0.0;
    for (double w : widths) {
        if (!add_base_cabinet(doc, x, w)) return false;
        x += w;
    }
    if (add_board(doc, 0, 40, 0, x, 500, 100, kPlinthPen) < 0) return false;        // plinth
    if (add_board(doc, 0, -30, 820, x, 620, 38, kWorktopPen, 8) < 0) return false;  // worktop
    return add_wall_cabinet(doc, 0, 800.0) && add_wall_cabinet(doc, 850.0, 800.0);
}

// Names and materials of the kitchen's boards (paths into a library the
// sample does not ship, so the views keep the pen colours) and names of its
// cabinets, so that its parts list reads like one. The boards are numbered
// as build_kitchen adds them. False when a column could not grow.
inline bool name_kitchen_boards(Document* doc) {
    struct Board {
        const char* name;
        const char* material;
    };
    static constexpr Board kCarcass[] = {{"Side", "Boards\\Melamine white"},
                                         {"Side", "Boards\\Melamine white"},
                                         {"Bottom", "Boards\\Melamine white"}};
    static constexpr Board kBack = {"Back", "Boards\\HDF white"};
    static constexpr Board kTop = {"Top", "Boards\\Melamine white"};
    static constexpr Board kDoor = {"Door", "Boards\\Lacquer sand"};
    static constexpr Board kPlinth = {"Plinth", "Boards\\Melamine anthracite"};
    static constexpr Board kWorktop = {"Worktop", "Boards\\Laminate stone"};
    std::vector<Board> boards;
    for (int cabinet = 0; cabinet < 3; ++cabinet) {
        boards.insert(boards.end(), std::begin(kCarcass), std::end(kCarcass));
        boards.push_back(kBack);
        boards.push_back(kDoor);
    }
    boards.push_back(kPlinth);
    boards.push_back(kWorktop);
    for (int cabinet = 0; cabinet < 2; ++cabinet) {
        boards.insert(boards.end(), std::begin(kCarcass), std::end(kCarcass));
        boards.push_back(kTop);
        boards.push_back(kDoor);
    }
    if (doc->parts.count != static_cast<int>(boards.size())) return false;
    for (int p = 1; p <= doc->parts.count; ++p) {
        const Board& b = boards[static_cast<size_t>(p - 1)];
        if (doc_part_set_name(doc, p, b.name) < 0 ||
            doc_part_set_material(doc, p, b.material, 0) < 0)
            return false;
    }
    static constexpr const char* kCabinets[] = {
        "Base cabinet 1", "Base cabinet 2", "Base cabinet 3", "Wall cabinet 1", "Wall cabinet 2"};
    if (doc_group_count(doc, -1) != 5) return false;
    for (int g = 1; g <= 5; ++g)
        if (doc_group_set_name(doc, g, kCabinets[g - 1]) < 0) return false;
    return true;
}

}  // namespace kitchen
