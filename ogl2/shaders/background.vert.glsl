// Background gradient: the quad is given in clip coordinates already.
#version 120

attribute vec4 vertex;
attribute vec2 texcoord;

varying vec2 v_texcoord;

void main() {
    v_texcoord = texcoord;
    gl_Position = vertex;
}
