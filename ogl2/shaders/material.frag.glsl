// Material shading: a hemisphere light (ground colour as ambient, sky dome
// from the zenith) plus a sun with a specular highlight.
#version 120

uniform float uni_ortho_flag;          // 1 for orthographic views: parallel view rays
uniform int uni_mat_texture_flag;      // non-zero: modulate with the material texture
uniform vec3 uni_ambient_color;
uniform vec3 uni_zenith_eye;           // unit direction of the zenith, eye space
uniform vec3 uni_sky_dome_color;
uniform vec3 uni_sun_pos_eye;          // unit direction towards the sun, eye space
uniform vec3 uni_sun_color;
uniform vec4 uni_mat_color;
uniform sampler2D uni_mat_texture;
uniform vec2 uni_mat_gloss_param;      // specular strength, exponent

varying vec3 v_normal_eye;
varying vec3 v_position_eye;
varying vec2 v_texcoord;

void main() {
    vec3 n = normalize(v_normal_eye);
    vec3 view_dir = mix(-normalize(v_position_eye), vec3(0.0, 0.0, 1.0), uni_ortho_flag);

    vec4 m = uni_mat_color;
    if (uni_mat_texture_flag != 0) m *= texture2D(uni_mat_texture, v_texcoord);

    float sun_dot = dot(uni_sun_pos_eye, n);
    float specular = 0.0;
    if (sun_dot > 0.0) {
        float r = max(-dot(reflect(uni_sun_pos_eye, n), view_dir), 0.0);
        specular = uni_mat_gloss_param.x * pow(r, uni_mat_gloss_param.y);
    }

    vec3 colour = uni_ambient_color * m.rgb
                + uni_sky_dome_color * m.rgb * 0.5 * (1.0 + dot(uni_zenith_eye, n))
                + uni_sun_color * m.rgb * max(sun_dot, 0.0)
                + uni_sun_color * specular;
    gl_FragColor = vec4(colour, m.a);
}
