// Wide pen lines, GLSL 1.50 in a compatibility context: pen_line.frag.glsl
// with the core texel fetches. The line-type pattern from a texture array
// layer chosen by line type and width, and round caps by distance from the
// end points.
#version 150 compatibility

const int OGL2_LINETYPE_MAX_WIDTH = 16;

uniform sampler1D LinetypeFactorMm2Tex;  // texture units per millimetre, in alpha
uniform sampler1DArray LinetypeArray;    // one layer per line type and width
uniform float FactorOu2Mm;               // millimetres per model unit
uniform float AlphaOffset;

in vec4 g_colour;
flat in int g_linetype;
flat in float g_width;
in float g_pattern;
noperspective in vec3 g_line;

void main() {
    float f = texelFetch(LinetypeFactorMm2Tex, g_linetype, 0).a;
    float s = g_pattern * FactorOu2Mm * f;
    int width = min(int(g_width), OGL2_LINETYPE_MAX_WIDTH);
    float layer = float(g_linetype * OGL2_LINETYPE_MAX_WIDTH + width - 1);

    float rounding = 1.0;
    if (g_line.y * g_line.z < 0.0) {
        float dist = length(vec3(min(100000.0, g_line.x), min(0.0, g_line.y), min(0.0, g_line.z)));
        rounding = 1.0 - smoothstep(g_width - 1.0, g_width + 1.0, dist);
    }
    gl_FragColor = g_colour * texture(LinetypeArray, vec2(s, layer)) *
                   vec4(1.0, 1.0, 1.0, rounding) + vec4(0.0, 0.0, 0.0, AlphaOffset);
}
