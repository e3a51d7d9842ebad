// Coincident-point clustering: the points of a part that lie within a
// tolerance of each other (chains included) are merged into one. Points are
// sorted and split along x, then y, then z; every point maps to the smallest
// index of its cluster. The clean-up of a newly built part uses it.
// Prefixes geom_cluster_ / doc_part_. UI thread only.
#pragma once

#include "model/document.h"

// Clusters n points whose x, y, z lie at coords[3j+1 .. 3j+3] (j from 0):
// map[j] becomes the smallest index of j's cluster. 0, or -1 when the work
// array cannot be had (map untouched).
int geom_cluster_points(int n, const double* coords, int* map, double tolerance);
// Keeps one point per cluster of the part (which must be the last part of
// the table), copying kept points down with their ids; point_map[j] becomes
// the new absolute number of the part's point j (0-based).
void doc_part_merge_points_apply(Document* doc, int part, const int* cluster_map, int* point_map);
// Rewrites the part's face entries and edge ends through the map, keeping signs.
void doc_part_remap_points(Document* doc, int part, const int* point_map);
