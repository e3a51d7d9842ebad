// Grid and checkerboard of the drawing plane, anti-aliased by the screen
// size of a cell: lines and fields fade out where cells shrink below a few
// pixels, so the far plane does not shimmer.
#version 120

uniform vec4 FieldColors[2];
uniform vec4 LineColor;
uniform vec2 RasterSizeInv;
uniform float LineWidth;

varying vec4 v_plane;

void main() {
    vec2 r = RasterSizeInv * v_plane.st / v_plane.q;   // position in grid cells
    vec2 cell = floor(r);
    vec2 l = 0.5 - abs(r - cell - 0.5);                 // distance to the nearest line

    float du = length(vec2(dFdx(r).s, dFdy(r).s));
    float dv = length(vec2(dFdx(r).t, dFdy(r).t));
    float sum = du + dv;

    float m = smoothstep(0.0, 0.5 * du, l.s) * smoothstep(0.0, 0.5 * dv, l.t);
    if (mod(cell.s + cell.t, 2.0) > 0.5) m = -m;       // odd cells take the other colour
    vec4 field = mix(FieldColors[1], FieldColors[0], 0.5 * (1.0 + m));
    if (sum > 1.0)
        field = mix(field, 0.5 * (FieldColors[0] + FieldColors[1]), smoothstep(1.0, 1.5, sum));

    float line_alpha = LineColor.a *
        (1.0 - smoothstep((LineWidth - 1.0) * 0.5 * du, (LineWidth + 1.0) * 0.5 * du, l.s) *
               smoothstep((LineWidth - 1.0) * 0.5 * dv, (LineWidth + 1.0) * 0.5 * dv, l.t));
    if (sum > 0.05) line_alpha *= 1.0 - smoothstep(0.05, 0.3, sum);

    float alpha = (1.0 - line_alpha) * field.a + line_alpha;
    vec3 rgb = mix(field.a * field.rgb, LineColor.rgb, line_alpha) / alpha;
    gl_FragColor = vec4(rgb, alpha);
}
