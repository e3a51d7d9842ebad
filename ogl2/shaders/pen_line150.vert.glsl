// Wide pen lines, GLSL 1.50 in a compatibility context: pen_line.vert.glsl
// for drivers with core geometry shaders in place of GL_EXT_geometry_shader4.
#version 150 compatibility

in ivec4 StiftIndizes;    // pen, line type, width pen, extra width in pixels
in vec3 FaceNormal;       // zero for edges that are no silhouette candidates
in float PatternU;        // distance along the line in model units

uniform vec4 TransformedEye;     // the eye in the element's coordinates (w = 0: a direction)

flat out ivec4 v_pen;
out float v_pattern;
out float v_facing;

void main() {
    gl_Position = ftransform();
    vec3 view_vector = TransformedEye.w * gl_Vertex.xyz - TransformedEye.xyz;
    v_pen = StiftIndizes;
    v_pattern = PatternU;
    v_facing = dot(FaceNormal, view_vector);
}
