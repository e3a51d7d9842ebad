// Background gradient: bilinear between the four corner colours. The
// texture coordinate is the position in the whole image (0..1), so tiles of
// a large bitmap show their part of one gradient.
#version 120

uniform vec3 uni_color_bl;
uniform vec3 uni_color_br;
uniform vec3 uni_color_tl;
uniform vec3 uni_color_tr;

varying vec2 v_texcoord;

void main() {
    vec3 bottom = uni_color_bl + v_texcoord.x * (uni_color_br - uni_color_bl);
    vec3 top = uni_color_tl + v_texcoord.x * (uni_color_tr - uni_color_tl);
    gl_FragColor = vec4(bottom + v_texcoord.y * (top - bottom), 1.0);
}
