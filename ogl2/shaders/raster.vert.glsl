// Grid and checkerboard of the drawing plane; the texture coordinate holds
// the homogeneous plane coordinates.
#version 120

attribute vec4 texcoord;

varying vec4 v_plane;

void main() {
    gl_Position = ftransform();
    gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;  // user clip planes still apply
    v_plane = texcoord;
}
