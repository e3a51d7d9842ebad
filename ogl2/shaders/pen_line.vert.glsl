// Wide pen lines: the vertex stage passes the pen indices and the facing of
// the edge's face towards the eye; the geometry stage builds the quads.
#version 120
#extension GL_EXT_gpu_shader4 : require

attribute ivec4 StiftIndizes;    // pen, line type, width pen, extra width in pixels
attribute vec3 FaceNormal;       // zero for edges that are no silhouette candidates
attribute float PatternU;        // distance along the line in model units

uniform vec4 TransformedEye;     // the eye in the element's coordinates (w = 0: a direction)

flat varying ivec4 v_pen;
varying float v_pattern;
varying float v_facing;

void main() {
    gl_Position = ftransform();
    vec3 view_vector = TransformedEye.w * gl_Vertex.xyz - TransformedEye.xyz;
    v_pen = StiftIndizes;
    v_pattern = PatternU;
    v_facing = dot(FaceNormal, view_vector);
}
