// The display caches of parts and groups (records in
// foundation/renderer_records.h, held by the Document). Nothing is built ahead
// of time: a buffer is built on first fetch and stays until a change of the
// model drops it. Free releases GL objects and needs the shared context;
// forget and move never touch GL. The Document's element life cycle calls the
// hooks of model/services_used.h directly. Prefix ogl2_.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/renderer_records.h"

struct Document;

// Free: counts and flags 0, run array freed (edges), GL buffer deleted and
// client data freed, matrix identity.
void ogl2_point_buffer_free(GpuVertexBuffer* b);
void ogl2_edge_buffer_free(EdgeVertexBuffer* b);
void ogl2_face_buffer_free(FaceVertexBuffer* b);
// Forget: the same, but nothing is deleted or freed; for a record whose
// bytes were copied elsewhere.
void ogl2_point_buffer_forget(GpuVertexBuffer* b);
void ogl2_edge_buffer_forget(EdgeVertexBuffer* b);
void ogl2_face_buffer_forget(FaceVertexBuffer* b);

// ---- fetch: built on first use ------------------------------------------------------
// The cached buffer when valid, else built now from the Document (see
// geometry_upload.h); null when the builder fails (tried again next time),
// the part or group does not exist, or the Document has no cache array.
GpuVertexBuffer* ogl2_element_point_buffer(Document* doc, int part);
// hidden non-zero: the hidden-edge variant.
EdgeVertexBuffer* ogl2_element_edge_buffer(Document* doc, int part, int hidden);
// The cached edge buffer when it is valid, else null; never builds.
const EdgeVertexBuffer* ogl2_element_built_edge_buffer(Document* doc, int part, int hidden);
FaceVertexBuffer* ogl2_element_face_buffer(Document* doc, int part);
// The cached face buffer when it is valid, else null; never builds.
const FaceVertexBuffer* ogl2_element_built_face_buffer(Document* doc, int part);
// The triangles, face normals and corner normals of the listed parts, the
// model work of their face-buffer builds, made on other threads while the
// caller builds the buffers in the list's order (the parts are independent
// and the work needs no GL): the threads take the list chunk by chunk from
// its start, and ready(i) returns once parts[i]'s are made, making them
// itself when no thread has taken them yet. build(i) then builds the face
// buffer of parts[i] with them. The corner normals go into the buffers only
// (the parts do not keep them), so the threads stay at most a few chunks
// ahead of the builds: the corner normals of those chunks are all the
// memory they hold. Nothing runs ahead for a few parts or while the UCS is
// on (the face normals switch it off and on): the builds make them one by
// one. The list stays unchanged while the object lives; the destructor
// waits for the threads.
class FaceModelsAhead {
public:
    FaceModelsAhead(Document* doc, const std::vector<int>& parts);
    ~FaceModelsAhead();
    FaceModelsAhead(const FaceModelsAhead&) = delete;
    FaceModelsAhead& operator=(const FaceModelsAhead&) = delete;
    void ready(std::size_t i);
    // ready(i), then the face buffer of parts[i] as ogl2_element_face_buffer
    // gives it, built with the corner normals made ahead. Called in the
    // list's order.
    FaceVertexBuffer* build(std::size_t i);

private:
    struct Corners;  // one part's corner normals made ahead
    void make(int chunk);
    void work();
    void release_chunk(int chunk);

    Document* doc_;
    const std::vector<int>& parts_;
    int chunks_ = 0;
    std::unique_ptr<std::atomic<int>[]> state_;  // a chunk's: 0 free, 1 taken, 2 made
    std::atomic<int> next_{0};
    // Chunks below this one are built: their corner normals are freed, and a
    // thread takes no chunk this many chunks or more beyond it.
    std::atomic<int> built_{0};
    std::unique_ptr<Corners[]> corners_;  // a ring of the chunks ahead, part by part
    std::vector<std::thread> pool_;
};

GpuVertexBuffer* ogl2_group_cache_fetch(Document* doc, int group);

// Makes the shared context current, then drops the group's buffer when the
// first mask word has any bit of 0x8FFFFFFF.
void ogl2_group_cache_on_change(Document* doc, int group, unsigned first_mask);

// For the edge, hidden-edge, face and point buffers: matrix := t x matrix,
// apply matrix := 1. Valid flags and vertex data are untouched.
void ogl2_element_cache_transform(PartGpuCache* cache, const Matrix4* t);
// A matrix meant in the user coordinate system turned into one acting on
// world coordinates (a copy while the UCS is off); out may be in.
void ogl2_matrix_from_ucs(Document* doc, Matrix4* out, const Matrix4* in);
