// The fixed light set-up of shaded faces: a hemisphere light (ground and
// sky colour) and a sun, given to the material program as uniforms or to
// fixed-function GL as a light pair plus the sun. The render passes call it
// around shaded drawing. Prefix ogl2_.
#pragma once

#include "foundation/renderer_records.h"
#include "ogl2/glsl_programs.h"

// The light colours (RGBA) and the sun's direction before normalising.
inline constexpr float kLightGround[4] = {0.1f, 0.1f, 0.1f, 1.0f};
inline constexpr float kLightSky[4] = {0.4f, 0.4f, 0.6f, 1.0f};
inline constexpr float kLightSun[4] = {0.5f, 0.5f, 0.3f, 1.0f};
inline constexpr double kSunDirection[3] = {-2.0, -1.0, 3.0};

// Sets the lights for shaded drawing with the view's transform. With a
// material program (in use, with a handle) its light uniforms are set;
// without one fixed-function lighting is set up, the light positions taken
// in the model-view matrix current at the call.
void ogl2_lights_setup(const ViewTransform* view, const GlslProgram* program);
// Without a program switches fixed-function lighting off; with one nothing.
void ogl2_lights_off(const GlslProgram* program);
// The unit direction towards the sun, w = 0.
void ogl2_light_direction_default(double out[4]);
