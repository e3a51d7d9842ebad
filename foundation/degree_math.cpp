// Degree trigonometry, rounding and scalar helpers (see degree_math.h).
#include "foundation/degree_math.h"

#include <cmath>
#include <cstdint>

namespace {

// Window around the axis angles inside which sine and cosine answer exact 0.
constexpr double kAxisWindow = 1e-8;

}  // namespace

// fmod keeps the sign of its argument, so -90 becomes 270 after the added turn, and 720 becomes 0.
double math_normalize_angle_deg(double angle) {
    double r = std::fmod(angle, 360.0);
    if (r < 0.0) r += 360.0;
    if (r < 0.0 || r > 360.0) return 0.0;
    return r;
}

double math_sin_deg(double angle) {
    const double a = math_normalize_angle_deg(angle);
    // Only the window just above 0 is tested at the bottom, since a never lies below 0.
    if (a < kAxisWindow || std::fabs(a - 180.0) < kAxisWindow) return 0.0;
    return std::sin(a * math_deg_to_rad);
}

double math_cos_deg(double angle) {
    const double a = math_normalize_angle_deg(angle);
    if (std::fabs(a - 90.0) < kAxisWindow || std::fabs(a - 270.0) < kAxisWindow) return 0.0;
    return std::cos(a * math_deg_to_rad);
}

void math_sincos_deg(double angle, double* sine, double* cosine) {
    // Within a turn either way the reduction's fmod hands the angle back as
    // it is: only a negative one moves up by a turn.
    double a = angle;
    // For |angle| < 360, fmod(angle, 360) hands back angle unchanged, so this gives the same a as
    // math_normalize_angle_deg and keeps the results bit-equal with math_sin_deg and math_cos_deg.
    if (angle > -360.0 && angle < 360.0) {
        if (a < 0.0) a += 360.0;
    } else {
        a = math_normalize_angle_deg(angle);
    }
    // The axis angles, whose sine and cosine are exactly 0 and +-1 (the
    // library answers +-1 exactly there, and the windows below give the 0).
    if (a == 0.0 || a == 90.0 || a == 180.0 || a == 270.0) {
        *sine = a == 90.0 ? 1.0 : a == 270.0 ? -1.0 : 0.0;
        *cosine = a == 0.0 ? 1.0 : a == 180.0 ? -1.0 : 0.0;
        return;
    }
    // The windows apply the same exact-zero rule as math_sin_deg and math_cos_deg to angles near,
    // but not at, the axis angles.
    const double r = a * math_deg_to_rad;
    // One argument for both lets the compiler make them a single sincos.
    const double s = std::sin(r), c = std::cos(r);
    *sine = a < kAxisWindow || std::fabs(a - 180.0) < kAxisWindow ? 0.0 : s;
    *cosine = std::fabs(a - 90.0) < kAxisWindow || std::fabs(a - 270.0) < kAxisWindow ? 0.0 : c;
}

double math_tan_deg(double angle) {
    const double r = std::fmod(angle, 180.0);
    // fmod keeps the sign, so 270 reduces to 90 and -90 stays -90; both answer 1e17.
    if (std::fabs(r - 90.0) < geom_tolerance || std::fabs(r + 90.0) < geom_tolerance) return 1e17;
    return std::tan(r * math_deg_to_rad);
}

double math_acos_deg(double x) {
    return std::acos(x) * math_rad_to_deg;
}

double math_atan_deg(double x) {
    return std::atan(x) * math_rad_to_deg;
}

double math_atan2_deg(double dx, double dy) {
    if (std::fabs(dx) < kAxisWindow) dx = 0.0;
    if (std::fabs(dy) < kAxisWindow) dy = 0.0;
    if (dx == 0.0 && dy == 0.0) return 0.0;
    if (dx == 0.0) return dy > 0.0 ? 90.0 : 270.0;
    if (dy == 0.0) return dx > 0.0 ? 0.0 : 180.0;
    // atan gives (-90, 90); a negative dx adds half a turn, and fmod(a + 360, 360) folds the rest:
    // (1, -1) gives -45 and then 315, while (-1, -1) gives 45 + 180 = 225.
    double a = std::atan(dy / dx) * math_rad_to_deg;
    if (dx < 0.0) a += 180.0;
    return std::fmod(a + 360.0, 360.0);
}

int math_angle_quadrant(double angle) {
    // The bounds sit geom_tolerance below each axis angle, so 89.9999995 already counts as
    // quadrant 2.
    if (angle > -geom_tolerance && angle < 90.0 - geom_tolerance) return 1;
    if (angle < 180.0 - geom_tolerance) return 2;
    if (angle < 270.0 - geom_tolerance) return 3;
    return 4;
}

int math_angle_sector4(double angle) {
    // The intervals are tried in order; an angle outside all three falls back to sector 0.
    if (math_angle_45_135(angle)) return 1;
    if (math_angle_135_225(angle)) return 2;
    if (math_angle_225_315(angle)) return 3;
    return 0;
}

int math_angle_45_135(double angle) {
    return angle > 45.0 && angle <= 135.0 ? 1 : 0;
}
int math_angle_135_225(double angle) {
    return angle > 135.0 && angle <= 225.0 ? 1 : 0;
}
int math_angle_225_315(double angle) {
    return angle > 225.0 && angle <= 315.0 ? 1 : 0;
}

double math_round(double x) {
    // From 2^52 upwards, doubles hold no fraction, and this test also keeps the int64 cast in
    // range.
    if (std::fabs(x) >= 4503599627370496.0) return x;
    // Adding the largest double below 0.5 keeps 0.49999999999999994 from summing to 1.0; the cast
    // then truncates towards zero, so 2.5 gives 3 and -2.5 gives -3.
    constexpr double kHalfBelow = 0.49999999999999994;
    const double shifted = x > 0.0 ? x + kHalfBelow : x - kHalfBelow;
    return static_cast<double>(static_cast<int64_t>(shifted));
}

double math_round_to_power10(double x, int n) {
    const double s = std::pow(10.0, n);
    // Worked: x = -1234, n = 2 gives s = 100, floor(12.34 + 0.5) = 12, m = 1200 and the result
    // -1200.
    double m = std::floor(std::fabs(x) / s + 0.5) * s;
    // The int32 cast is tried only below 2^31 - 1; it removes the tiny error that multiplying by a
    // negative power of ten can leave on a whole result.
    if (m < 2147483647.0) {
        const double whole = static_cast<double>(static_cast<int32_t>(m));
        if (std::fabs(m - whole) < 1e-8) m = whole;
    }
    return x < 0.0 ? -m : m;
}

double math_round_1e10(double x) {
    return math_round_to_power10(x, -10);
}

double math_round_decimals(double x, int n) {
    // 10^|n| by repeated squaring, inverted for negative n.
    double c = 1.0;
    double base = 10.0;
    // Negating through unsigned keeps INT_MIN from overflowing; n = -3 gives e = 3, c = 10 * 100 =
    // 1000, then c = 0.001.
    for (unsigned e = n < 0 ? -static_cast<unsigned>(n) : static_cast<unsigned>(n); e != 0;
         e >>= 1) {
        if (e & 1u) c *= base;
        base *= base;
    }
    if (n < 0) c = 1.0 / c;
    if (c * x > 1e9) return x;
    // With x = 1.25 and n = 1, floor(12.5 + 0.5) / 10 gives 1.3.
    return std::floor(c * x + 0.5) / c;
}

double math_round_to_step(double x, double step, int mode) {
    if (x == 0.0) return 0.0;
    if (step == 0.0) return x;
    const double d = std::fabs(x);
    // Worked with step 3: x = -7 has r = 1 and t = 6, so mode 1 gives -9 and mode 0 gives -6; x =
    // 8 has r = 2 > 1.5, so it rounds to 9.
    const double r = std::fmod(d, step);
    double t = d - r;
    if (mode == 1)
        t += step;
    else if (mode >= 0 && r > step / 2.0)
        t += step;
    return x < 0.0 ? -t : t;
}

double math_frac(double x) {
    // trunc moves towards zero, so -2.75 gives -0.75.
    return x - std::trunc(x);
}

int math_ext_gcd(int a, int b, int* s, int* t) {
    int old_r = a, r = b;
    int old_s = 1, cur_s = 0;
    int old_t = 0, cur_t = 1;
    // Each pass keeps a remainder with its two coefficients: a = 12, b = 8 ends with old_r 4, s 1
    // and t -1, since 12 - 8 = 4.
    while (r != 0) {
        const int q = old_r / r;
        int tmp = old_r - q * r;
        old_r = r;
        r = tmp;
        tmp = old_s - q * cur_s;
        old_s = cur_s;
        cur_s = tmp;
        tmp = old_t - q * cur_t;
        old_t = cur_t;
        cur_t = tmp;
    }
    if (s) *s = old_s;
    if (t) *t = old_t;
    return old_r;
}

void math_swap_int(int* a, int* b) {
    const int t = *a;
    *a = *b;
    *b = t;
}

void math_swap_double(double* a, double* b) {
    const double t = *a;
    *a = *b;
    *b = t;
}

double math_get_double(const double* p) {
    return *p;
}

double math_max_extent_ratio(double a, double b, double c, double d, double e) {
    // e divides both extents; when one quotient is NaN, fmax answers the other.
    return std::fmax(std::fabs((b - a) / e), std::fabs((d - c) / e));
}
