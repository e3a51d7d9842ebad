// Wide pen lines: the line-type pattern from the texture array layer that
// the geometry stage chose by line type and width, and round caps by
// distance from the end points.
// The preamble of the GLSL generation comes in front (see
// pen_line.vert.glsl).

uniform sampler1DArray LinetypeArray;    // one layer per line type and width
uniform float FactorOu2Mm;               // millimetres per model unit
uniform float AlphaOffset;

#ifdef PEN_LINE_PLAIN
flat FRAGMENT_IN vec4 g_colour;
#else
FRAGMENT_IN vec4 g_colour;
#endif
flat FRAGMENT_IN float g_factor;   // texture units per millimetre of the line type
flat FRAGMENT_IN float g_layer;    // the layer of the line type and width
FRAGMENT_IN float g_pattern;
#ifndef PEN_LINE_PLAIN
flat FRAGMENT_IN float g_width;
noperspective FRAGMENT_IN vec3 g_line;
#endif

void main() {
    float s = g_pattern * FactorOu2Mm * g_factor;
#ifdef PEN_LINE_PLAIN
    // One pixel wide lines end at their end points: no caps.
    gl_FragColor = g_colour * TEXTURE_1D_ARRAY(LinetypeArray, vec2(s, g_layer)) +
                   vec4(0.0, 0.0, 0.0, AlphaOffset);
#else
    float rounding = 1.0;
    if (g_line.y * g_line.z < 0.0) {
        float dist = length(vec3(min(100000.0, g_line.x), min(0.0, g_line.y), min(0.0, g_line.z)));
        rounding = 1.0 - smoothstep(g_width - 1.0, g_width + 1.0, dist);
    }
    gl_FragColor = g_colour * TEXTURE_1D_ARRAY(LinetypeArray, vec2(s, g_layer)) *
                   vec4(1.0, 1.0, 1.0, rounding) + vec4(0.0, 0.0, 0.0, AlphaOffset);
#endif
}
