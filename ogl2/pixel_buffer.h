// A pixel-unpack buffer through which pixels reach a texture: a GL buffer
// where the driver has pixel buffer objects, else plain client memory. The
// calling order is create, map, copy into the mapped memory, unmap, the GL
// pixel call with the pointer unmap answered, unbind, free. The texture
// upload and the canvas of the GL windows use it. A GL context current.
// Prefix ogl2_.
#pragma once

#include <cstdint>

struct GlPixelBuffer {
    std::int32_t size;   // bytes
    std::uint32_t name;  // GL buffer; 0 when the buffer is client memory
    void* memory;        // client memory, used only when name is 0
};

// A GL buffer of `size` bytes (stream draw, no data, left unbound), or client
// memory of that size. 0, or -1 when neither can be had (the record stays
// zero).
int ogl2_pixel_buffer_create(GlPixelBuffer* pb, int size);
// Writable memory for the first `length` bytes: the client memory, or the GL
// buffer bound and mapped for writing (its old content given up). Null when
// the mapping fails (the buffer is then left bound).
void* ogl2_pixel_buffer_map(GlPixelBuffer* pb, int length);
// Ends the mapping; the pointer to hand to the GL pixel call: null (offset 0
// into the bound buffer) or the client memory.
const void* ogl2_pixel_buffer_unmap(GlPixelBuffer* pb);
// Unbinds the GL buffer when there is one.
void ogl2_pixel_buffer_unbind(GlPixelBuffer* pb);
// Deletes the GL buffer or frees the memory; every field zero.
void ogl2_pixel_buffer_free(GlPixelBuffer* pb);
