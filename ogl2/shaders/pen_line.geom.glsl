// Wide pen lines: one segment becomes a quad W pixels wide that reaches W/2
// pixels beyond each end (room for the round caps). Silhouette culling and
// near-plane clipping happen here too. The preamble of the GLSL generation
// comes in front (see pen_line.vert.glsl); for 1.50 it declares the
// primitives (lines in, a strip of four vertices out), which the program
// sets as parameters for the extension.

const int OGL2_LINETYPE_MAX_WIDTH = 16;

uniform sampler1D StiftColor;            // pen colours, texel n = pen n
uniform sampler1D StiftWidthPx;          // pen widths in pixels in alpha
uniform sampler1D LinetypeFactorMm2Tex;  // texture units per millimetre, in alpha
uniform vec2 ViewportSizePx;

flat GEOMETRY_IN ivec4 v_pen[];
GEOMETRY_IN float v_pattern[];
GEOMETRY_IN float v_facing[];

GEOMETRY_OUT vec4 g_colour;
flat GEOMETRY_OUT float g_factor;  // the line type's texture units per millimetre
flat GEOMETRY_OUT float g_layer;   // the line type's layer for the line's width
flat GEOMETRY_OUT float g_width;
GEOMETRY_OUT float g_pattern;
noperspective GEOMETRY_OUT vec3 g_line;   // coordinates across, along and back along the line

// Outputs are undefined after EmitVertex: every vertex sets all of them.
void emit(vec4 position, float pattern, vec3 line, vec4 colour, vec2 linetype, float width) {
    g_colour = colour;
    g_factor = linetype.x;
    g_layer = linetype.y;
    g_width = width;
    g_pattern = pattern;
    g_line = line;
    gl_Position = position;
    EmitVertex();
}

void main() {
    // Both faces towards the eye or both away: no silhouette.
    if (v_facing[0] * v_facing[1] > 0.0) return;

    vec4 p0 = POSITION_IN(0);
    vec4 p1 = POSITION_IN(1);
    float u0 = v_pattern[0];
    float u1 = v_pattern[1];

    // Clip at the near plane.
    float wz0 = p0.w + p0.z;
    float wz1 = p1.w + p1.z;
    if (wz0 < 0.0 && wz1 < 0.0) return;
    if (wz0 < 0.0 || wz1 < 0.0) {
        float t = wz0 / (wz0 - wz1);
        vec4 p = mix(p0, p1, t);
        float u = mix(u0, u1, t);
        if (wz0 < 0.0) {
            p0 = p;
            u0 = u;
        } else {
            p1 = p;
            u1 = u;
        }
    }

    ivec4 pen = v_pen[0];
    vec4 colour = TEXEL_FETCH_1D(StiftColor, pen.x, 0);
    float w = TEXEL_FETCH_1D(StiftWidthPx, pen.z, 0).a + float(pen.w);
    // What the fragments look up of the line type is the same for the whole
    // line: it is looked up once here, not for every fragment.
    int width = min(int(w), OGL2_LINETYPE_MAX_WIDTH);
    vec2 linetype = vec2(TEXEL_FETCH_1D(LinetypeFactorMm2Tex, pen.y, 0).a,
                         float(pen.y * OGL2_LINETYPE_MAX_WIDTH + width - 1));

    vec3 n0 = p0.xyz / p0.w;
    vec3 n1 = p1.xyz / p1.w;
    vec3 d = (n1 - n0) * vec3(ViewportSizePx, 1.0);   // twice the pixel distance
    float len = length(d.xy);
    if (len < 0.0001) return;

    vec3 along = d * w / len / vec3(ViewportSizePx, 1.0);
    vec2 across = vec2(-d.y, d.x) * w / len / ViewportSizePx;

    // Extrapolate the pattern coordinate and 1/w to the moved ends.
    vec4 m = vec4(u0 / p0.w, 1.0 / p0.w, u1 / p1.w, 1.0 / p1.w);
    vec4 mm = mix(m, m.zwxy, -w / len);
    vec2 new_w = 1.0 / mm.yw;
    vec2 new_u = mm.xz * new_w;

    emit(vec4(n0.xy - across - along.xy, n0.z - along.z, 1.0) * new_w.x, new_u.x,
         vec3(-w, -w, w + len), colour, linetype, w);
    emit(vec4(n0.xy + across - along.xy, n0.z - along.z, 1.0) * new_w.x, new_u.x,
         vec3(w, -w, w + len), colour, linetype, w);
    emit(vec4(n1.xy - across + along.xy, n1.z + along.z, 1.0) * new_w.y, new_u.y,
         vec3(-w, w + len, -w), colour, linetype, w);
    emit(vec4(n1.xy + across + along.xy, n1.z + along.z, 1.0) * new_w.y, new_u.y,
         vec3(w, w + len, -w), colour, linetype, w);
    EndPrimitive();
}
