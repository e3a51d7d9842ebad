// Material shading: lighting is computed per fragment in eye space.
#version 120

attribute vec4 vertex;
attribute vec2 texcoord;
attribute vec3 normal;

varying vec3 v_normal_eye;
varying vec3 v_position_eye;
varying vec2 v_texcoord;

void main() {
    v_normal_eye = gl_NormalMatrix * normal;
    v_position_eye = (gl_ModelViewMatrix * vertex).xyz;
    v_texcoord = texcoord;
    gl_Position = gl_ModelViewProjectionMatrix * vertex;
}
