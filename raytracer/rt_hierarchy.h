// The ray tracer's scene hierarchy built on all cores: the same nodes, node
// numbers, index runs, node counter and depth as the model's
// single-precision builder (model/bvh.h, geom_bvh_build_float) given the
// same primitives, index array and parameters. Caller: the scene build.
// Prefix rt_.
#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "model/bvh.h"
#include "raytracer/rt_scene.h"

// nodes: count + 1 records; the rest as geom_bvh_build_float, with
// `threads` the number of threads to use (1: all on the caller's). 0, or
// -1 when memory or threads run out.
int rt_hierarchy_build(BvhNodeFloat* nodes, int* counter, int* depth, int count,
                       const BvhPrimitiveFloat* primitives, int* index, float a, float b, int c,
                       int threads);

// The wide copy of a scene's binary nodes (root 1, node_count the
// builder's counter) for the closest-hit walk: each wide node takes a
// binary node's two children and opens the larger (by box surface) of its
// inner children until it holds kRtWideWidth. *out receives the block
// (freed with img_free_pixels), or null when the tree is too deep for the
// wide walk; 0, or -1 when memory runs out (*out null). The subtrees below
// the top are made on `threads` threads.
int rt_wide_build(RtWideNode** out, const BvhNodeFloat* nodes, int node_count, int threads);

// The triangles (0-based) in the order of a Morton curve through their
// box centres, on `threads` threads: a 30-bit code per triangle, sorted
// stably by three passes of ten bits. 0, or -1 out of memory.
int rt_space_filling_order(int32_t* sorted, int count, const float (*corners)[3][3], int threads);

// The threads a scene build uses: one per processor.
int rt_build_threads();

// Calls body(first, last) on `threads` threads over slices of 0 .. count - 1
// (last exclusive); a slice whose thread cannot be started runs on the
// caller's thread.
template <typename Body>
void rt_parallel_for(int64_t count, int threads, const Body& body) {
    if (count <= 0) return;
    const int64_t slices = std::max<int64_t>(1, std::min<int64_t>(threads, count / 4096));
    const int64_t size = (count + slices - 1) / slices;
    std::vector<std::thread> pool;
    int64_t inline_from = slices - 1;
    for (int64_t s = 0; s + 1 < slices; ++s) {
        try {
            pool.emplace_back(body, s * size, std::min(count, (s + 1) * size));
        } catch (...) {
            inline_from = s;
            break;
        }
    }
    for (int64_t s = inline_from; s < slices; ++s) body(s * size, std::min(count, (s + 1) * size));
    for (std::thread& t : pool) t.join();
}
