// Wide pen lines: the vertex stage passes the pen indices and the facing of
// the edge's face towards the eye; the geometry stage builds the quads. The
// three stages are one body for both GLSL generations the program is built
// in (1.20 with GL_EXT_gpu_shader4 and GL_EXT_geometry_shader4, or 1.50 in a
// compatibility context): the program puts the preamble of its generation in
// front, with the version line, the extensions and the names that differ
// (VERTEX_IN, VERTEX_OUT, GEOMETRY_IN, GEOMETRY_OUT, FRAGMENT_IN,
// TEXEL_FETCH_1D, TEXTURE_1D_ARRAY, POSITION_IN).
// With PEN_LINE_PLAIN defined the same body makes the program of pen lines
// one pixel wide, drawn as GL lines without a geometry stage: the vertex
// stage looks up what the geometry stage looks up for the fragments, and
// passes only what a one-pixel line needs (no caps: it ends at its end
// points; its colour flat, as both ends of an edge carry its pen), so that
// the rasteriser interpolates the pattern coordinate alone.

VERTEX_IN ivec4 StiftIndizes;    // pen, line type, width pen, extra width in pixels
VERTEX_IN vec3 FaceNormal;       // zero for edges that are no silhouette candidates
VERTEX_IN float PatternU;        // distance along the line in model units

#ifdef PEN_LINE_PLAIN
const int OGL2_LINETYPE_MAX_WIDTH = 16;

uniform sampler1D StiftColor;            // pen colours, texel n = pen n
uniform sampler1D StiftWidthPx;          // pen widths in pixels in alpha
uniform sampler1D LinetypeFactorMm2Tex;  // texture units per millimetre, in alpha

flat VERTEX_OUT vec4 g_colour;  // both ends of an edge have its pen
flat VERTEX_OUT float g_factor;
flat VERTEX_OUT float g_layer;
VERTEX_OUT float g_pattern;

void main() {
    gl_Position = ftransform();
    ivec4 pen = StiftIndizes;
    float w = TEXEL_FETCH_1D(StiftWidthPx, pen.z, 0).a + float(pen.w);
    g_colour = TEXEL_FETCH_1D(StiftColor, pen.x, 0);
    g_factor = TEXEL_FETCH_1D(LinetypeFactorMm2Tex, pen.y, 0).a;
    g_layer = float(pen.y * OGL2_LINETYPE_MAX_WIDTH + min(int(w), OGL2_LINETYPE_MAX_WIDTH) - 1);
    g_pattern = PatternU;
}
#else
uniform vec4 TransformedEye;     // the eye in the element's coordinates (w = 0: a direction)

flat VERTEX_OUT ivec4 v_pen;
VERTEX_OUT float v_pattern;
VERTEX_OUT float v_facing;

void main() {
    gl_Position = ftransform();
    vec3 view_vector = TransformedEye.w * gl_Vertex.xyz - TransformedEye.xyz;
    v_pen = StiftIndizes;
    v_pattern = PatternU;
    v_facing = dot(FaceNormal, view_vector);
}
#endif
