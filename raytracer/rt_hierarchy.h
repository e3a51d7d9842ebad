// The ray tracer's scene hierarchy built on all cores: the same nodes, node
// numbers, index runs, node counter and depth as the model's
// single-precision builder (model/bvh.h, geom_bvh_build_float) given the
// same primitives, index array and parameters. Caller: the scene build.
// Prefix rt_.
#pragma once

#include <algorithm>
#include <cstdint>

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
// the top are made on `threads` threads. `spare`, when not null, is a
// block from rt_alloc_aligned of spare_bytes that the caller no longer
// needs: when the nodes fit in it, *out is that block (and its pages past
// them are returned to the system), which saves the system clearing
// fresh pages; else the caller keeps it.
int rt_wide_build(RtWideNode** out, const BvhNodeFloat* nodes, int node_count, int threads,
                  void* spare = nullptr, int64_t spare_bytes = 0);

// The triangles (0-based) in the order of a Morton curve through their
// box centres, on `threads` threads: a 30-bit code per triangle, sorted
// stably by its upper 20 bits in two passes of ten. 0, or -1 out of
// memory.
int rt_space_filling_order(int32_t* sorted, int count, const float (*corners)[3][3], int threads);

// The threads a scene build uses: one per processor the process may run on.
int rt_build_threads();

// Calls call(context, j) for j = 0 .. jobs - 1, in no fixed order, on at
// most `threads` threads: the caller's and the process's build threads,
// which are started when first needed (as many as the largest `threads`
// asked for, less one) and then kept, waiting between runs, so that a
// build does not start and join threads for each of its steps. A run
// while another is in progress (another build, or a job of this run)
// takes all its jobs on the caller's thread; so does a thread that cannot
// be started leave its share to the others. Jobs must not throw.
void rt_run_calls(int jobs, int threads, void (*call)(const void*, int), const void* context);

// rt_run_calls for a callable job(j).
template <typename Job>
void rt_run_jobs(int jobs, int threads, const Job& job) {
    if (jobs <= 0) return;
    if (jobs == 1 || threads <= 1) {
        for (int j = 0; j < jobs; ++j) job(j);
        return;
    }
    rt_run_calls(
        jobs, threads, [](const void* c, int j) { (*static_cast<const Job*>(c))(j); }, &job);
}

// Calls body(first, last) over slices of 0 .. count - 1 (last exclusive),
// handed out one by one to `threads` threads, so that a thread held up by
// other work on the machine leaves its share to the others.
template <typename Body>
void rt_parallel_for(int64_t count, int threads, const Body& body) {
    if (count <= 0) return;
    const int64_t slices =
        std::max<int64_t>(1, std::min<int64_t>(4 * int64_t{threads}, count / 4096));
    const int64_t size = (count + slices - 1) / slices;
    rt_run_jobs(static_cast<int>(slices), threads,
                [&](int s) { body(s * size, std::min(count, (s + 1) * size)); });
}
