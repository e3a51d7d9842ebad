// Wide pen lines: the vertex stage passes the pen indices and the facing of
// the edge's face towards the eye; the geometry stage builds the quads. The
// three stages are one body for both GLSL generations the program is built
// in (1.20 with GL_EXT_gpu_shader4 and GL_EXT_geometry_shader4, or 1.50 in a
// compatibility context): the program puts the preamble of its generation in
// front, with the version line, the extensions and the names that differ
// (VERTEX_IN, VERTEX_OUT, GEOMETRY_IN, GEOMETRY_OUT, FRAGMENT_IN,
// TEXEL_FETCH_1D, TEXTURE_1D_ARRAY, POSITION_IN).

VERTEX_IN ivec4 StiftIndizes;    // pen, line type, width pen, extra width in pixels
VERTEX_IN vec3 FaceNormal;       // zero for edges that are no silhouette candidates
VERTEX_IN float PatternU;        // distance along the line in model units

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
