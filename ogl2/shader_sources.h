// The GLSL sources of the renderer, compiled into the program from
// ogl2/shaders/*.glsl at build time. Prefix ogl2_.
#pragma once

// The text of a source file by its name ("material.frag.glsl"), or null
// when there is no such file.
const char* ogl2_shader_source(const char* name);
