// Degree trigonometry, angle reduction and sectors, rounding and small scalar
// helpers, and `geom_tolerance`, the one tolerance all geometry compares with.
// Every angle in the program's interfaces is in degrees; the trigonometry
// answers exact zeros at the axis angles so that quarter turns keep
// coordinates exact. Used by every subsystem; prefix math_.
#pragma once

// The shared geometric tolerance, 2^-20 (9.5367431640625e-07): a difference
// below it counts as none. Fixed at compile time, never written.
inline constexpr double geom_tolerance = 0x1p-20;
// The same value for code working in floats (exact in single precision).
inline constexpr float geom_tolerance_f = 0x1p-20f;

inline constexpr double math_deg_to_rad = 0.017453292519943295;
inline constexpr double math_rad_to_deg = 57.29577951308232;

// ---- trigonometry -------------------------------------------------------------

// Sine of an angle reduced to one turn; exactly 0 within 1e-8 of 0 and 180.
double math_sin_deg(double angle);
// Cosine of an angle reduced to one turn; exactly 0 within 1e-8 of 90 and 270.
double math_cos_deg(double angle);
// Both of the above for one angle, reduced once: the same values bit for bit.
void math_sincos_deg(double angle, double* sine, double* cosine);
// Tangent; 1e17 (for both signs) when the angle modulo 180 lies within
// geom_tolerance of +-90.
double math_tan_deg(double angle);
// Arc cosine in degrees, 0..180; x is not clamped (outside [-1, 1] gives NaN).
double math_acos_deg(double x);
// Arc tangent in degrees, -90..90.
double math_atan_deg(double x);
// Direction angle of (dx, dy) in [0, 360). Note the order: x first.
// Components below 1e-8 in magnitude count as 0; (0, 0) gives 0.
double math_atan2_deg(double dx, double dy);
// The angle reduced to [0, 360] (a tiny negative angle may give exactly 360);
// NaN passes through.
double math_normalize_angle_deg(double angle);

// ---- angle classification (angles reduced to one turn) --------------------------

// Quadrant 1..4; an angle within geom_tolerance below 90, 180 or 270 already
// counts to the next quadrant.
int math_angle_quadrant(double angle);
// 0 for angles <= 45 or > 315, 1 for (45, 135], 2 for (135, 225], 3 for (225, 315].
int math_angle_sector4(double angle);
int math_angle_45_135(double angle);   // 1 for (45, 135], else 0
int math_angle_135_225(double angle);  // 1 for (135, 225], else 0
int math_angle_225_315(double angle);  // 1 for (225, 315], else 0

// ---- rounding -------------------------------------------------------------------

// Halves away from zero; 0.49999999999999994 rounds to 0; |x| >= 2^52 unchanged.
double math_round(double x);
// |x| rounded to a multiple of 10^n (n may be negative), with the sign of x;
// snapped to the integer when within 1e-8 of it.
double math_round_to_power10(double x, int n);
// math_round_to_power10(x, -10).
double math_round_1e10(double x);
// x rounded to n decimals (floor(c x + 0.5) / c with c = 10^n); x unchanged
// when c x exceeds 1e9.
double math_round_decimals(double x, int n);
// |x| to a multiple of step, sign of x kept. mode 1: always one step further
// from zero (an exact multiple too); mode 0 or above 1: to the nearer multiple
// (ties towards zero); negative mode: towards zero. A step of 0 leaves x.
double math_round_to_step(double x, double step, int mode);

// ---- small helpers ------------------------------------------------------------

// Fractional part with the sign of x.
double math_frac(double x);
// Extended Euclid (truncating division): returns g with s a + t b = g.
// When b divides a: b, s = 0, t = 1. b must not be 0 (then a, 1, 0).
int math_ext_gcd(int a, int b, int* s, int* t);
void math_swap_int(int* a, int* b);
void math_swap_double(double* a, double* b);
// The double at p (a value reader handed to the file readers).
double math_get_double(const double* p);
// The larger of |(b - a) / e| and |(d - c) / e|: fits two extents into one scale.
double math_max_extent_ratio(double a, double b, double c, double d, double e);
