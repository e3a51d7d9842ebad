// GL-side helpers of the view transforms and client arrays: loading a
// transform's matrices into GL, user clip planes in eye coordinates, and the
// buffer objects through which client arrays are uploaded. Need the shared
// context (or a view's) current. Prefix ogl2_.
#pragma once

#include <cstdint>

#include "foundation/renderer_records.h"

// Flags of ogl2_buffer_upload.
inline constexpr int kBufferFreeData = 1;  // free the client data after the upload
inline constexpr int kBufferUnbind = 2;    // leave no buffer bound
// Give the store up before writing: a draw still queued reads the old one,
// and the driver hands out a fresh store instead of waiting for that draw.
inline constexpr int kBufferOrphan = 4;

// Loads the projection (updated first) and the model-view; leaves the
// matrix mode at GL_MODELVIEW.
void ogl2_camera_load_gl(ViewTransform* vt);
// User clip plane GL_CLIP_PLANE0 + i from four coefficients taken as eye
// coordinates. Enabling it is the caller's business.
void ogl2_set_clip_plane(int i, const double equation[4]);

// Uploads the client data into a GL array buffer (growing it only when the
// data does not fit) and forgets the data pointer (freeing the data with
// kBufferFreeData). 0; 1 without the GL 1.5 buffer entry points (nothing
// touched); 2 after a GL error (the GL buffer deleted, the data kept).
int ogl2_buffer_upload(GlBufferObject* buffer, unsigned usage, int flags);
// Binds the record's GL buffer (0 when it has none) to GL_ARRAY_BUFFER and
// answers the pointer the array calls take for its first byte: the offset
// into the buffer, or the client data when there is no GL buffer.
const void* ogl2_buffer_bind(const GlBufferObject& buffer);
// Deletes the GL buffer (gives a shared store's range back) and frees the
// client data; the record is empty again.
void ogl2_buffer_free(GlBufferObject* buffer);
// At exit, with 1: ogl2_buffer_free frees only the client data and leaves the
// GL buffer to the end of the contexts, which gives every buffer back at
// once. Deleted one at a time, as many buffers as a large project holds
// cost the driver minutes (each delete takes longer the more buffers live).
// 0 (the start) deletes them again.
void ogl2_buffers_go_with_context(int on);
bool ogl2_buffers_going_with_context();
// Whether the GL 1.5 buffer entry points are there (and not hidden by the
// test hook below).
bool ogl2_buffer_entry_points_present();
// Test hook: with 1 the GL 1.5 buffer entry points count as missing, with 0
// they are looked up again.
void ogl2_buffer_force_missing_entry_points(int missing);
