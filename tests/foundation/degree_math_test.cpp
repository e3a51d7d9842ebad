// Degree trigonometry: exact zeros at the axis angles, angle reduction,
// sectors and the rounding functions.
#include "foundation/degree_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace KV_FILE_ID {

// 2^-20 = 1/1048576 = 9.5367431640625e-07 is exact in binary, so the float copy converts back to
// the same double.
TEST(DegreeMathTest, ToleranceIsTwoToMinusTwenty) {
    EXPECT_EQ(geom_tolerance, 9.5367431640625e-07);
    EXPECT_EQ(static_cast<double>(geom_tolerance_f), geom_tolerance);
}

// One row per call: a name, the computed value, the expected one, and
// whether it must be exact (bit-equal) rather than merely close.
struct Case {
    const char* id;
    // Each row computes its value only when the loop calls it, so a failure is reported under that
    // row's SCOPED_TRACE id.
    std::function<double()> f;
    double want;
};

TEST(DegreeMathTest, TableOfCases) {
    // Axis angles give exact 0 and ±1, and tan gives the unsigned 1e17 at any odd multiple of 90.
    // math_atan2_deg takes x first and y second, returns 0 to 360 ((1,-1) gives 315), and returns
    // 0 at or near the origin, as for (0,-1e-9). A quadrant counts as reached up to 5e-7 early.
    // Sector 0 runs from just above 315 through 45, and each later sector spans the next 90
    // degrees. math_round takes halves away from zero, and for 0.49999999999999994 gives 0, not 1.
    // A negative place count in math_round_decimals and the power in math_round_to_power10 both
    // round to multiples of 10^n: tens for -1, hundreds for 2, hundredths for -2. math_frac keeps
    // the sign, so -2.75 gives -0.75.
    const Case cases[] = {
        {"cos 90", [] { return math_cos_deg(90); }, 0.0},
        {"cos -90", [] { return math_cos_deg(-90); }, 0.0},
        {"cos 270", [] { return math_cos_deg(270); }, 0.0},
        {"cos 450", [] { return math_cos_deg(450); }, 0.0},
        {"cos 90.000000001", [] { return math_cos_deg(90.000000001); }, 0.0},
        {"cos 0", [] { return math_cos_deg(0); }, 1.0},
        {"cos 180", [] { return math_cos_deg(180); }, -1.0},
        {"sin 180", [] { return math_sin_deg(180); }, 0.0},
        {"sin -180", [] { return math_sin_deg(-180); }, 0.0},
        {"sin 540", [] { return math_sin_deg(540); }, 0.0},
        {"sin 360", [] { return math_sin_deg(360); }, 0.0},
        {"sin 90", [] { return math_sin_deg(90); }, 1.0},
        {"sin -90", [] { return math_sin_deg(-90); }, -1.0},
        {"tan 90", [] { return math_tan_deg(90); }, 1e17},
        {"tan -90", [] { return math_tan_deg(-90); }, 1e17},
        {"tan 270", [] { return math_tan_deg(270); }, 1e17},
        {"tan 89.9999999", [] { return math_tan_deg(89.9999999); }, 1e17},
        {"tan 0", [] { return math_tan_deg(0); }, 0.0},
        {"atan2 (0,0)", [] { return math_atan2_deg(0, 0); }, 0.0},
        {"atan2 (-1,0)", [] { return math_atan2_deg(-1, 0); }, 180.0},
        {"atan2 (0,-1e-9)", [] { return math_atan2_deg(0, -1e-9); }, 0.0},
        {"atan2 (1,-1)", [] { return math_atan2_deg(1, -1); }, 315.0},
        {"atan2 (0,2)", [] { return math_atan2_deg(0, 2); }, 90.0},
        {"atan2 (0,-2)", [] { return math_atan2_deg(0, -2); }, 270.0},
        {"atan2 (-1,-1)", [] { return math_atan2_deg(-1, -1); }, 225.0},
        {"normalize -90", [] { return math_normalize_angle_deg(-90); }, 270.0},
        {"normalize 720", [] { return math_normalize_angle_deg(720); }, 0.0},
        {"normalize 365", [] { return math_normalize_angle_deg(365); }, 5.0},
        {"quadrant 89.9999995", [] { return double(math_angle_quadrant(89.9999995)); }, 2.0},
        {"quadrant 89", [] { return double(math_angle_quadrant(89)); }, 1.0},
        {"quadrant 269.9999995", [] { return double(math_angle_quadrant(269.9999995)); }, 4.0},
        {"sector 45", [] { return double(math_angle_sector4(45)); }, 0.0},
        {"sector 135", [] { return double(math_angle_sector4(135)); }, 1.0},
        {"sector 200", [] { return double(math_angle_sector4(200)); }, 2.0},
        {"sector 315", [] { return double(math_angle_sector4(315)); }, 3.0},
        {"sector 316", [] { return double(math_angle_sector4(316)); }, 0.0},
        {"round 2.5", [] { return math_round(2.5); }, 3.0},
        {"round -2.5", [] { return math_round(-2.5); }, -3.0},
        {"round 0.49999999999999994", [] { return math_round(0.49999999999999994); }, 0.0},
        {"round 2^53+1", [] { return math_round(9007199254740993.0); }, 9007199254740993.0},
        {"step (7,5,1)", [] { return math_round_to_step(7, 5, 1); }, 10.0},
        {"step (10,5,1)", [] { return math_round_to_step(10, 5, 1); }, 15.0},
        {"step (7.5,5,0)", [] { return math_round_to_step(7.5, 5, 0); }, 5.0},
        {"step (8,5,0)", [] { return math_round_to_step(8, 5, 0); }, 10.0},
        {"step (-8,5,-1)", [] { return math_round_to_step(-8, 5, -1); }, -5.0},
        {"step (-8,5,0)", [] { return math_round_to_step(-8, 5, 0); }, -10.0},
        {"step (0,5,1)", [] { return math_round_to_step(0, 5, 1); }, 0.0},
        {"decimals (1.2345,2)", [] { return math_round_decimals(1.2345, 2); }, 1.23},
        {"decimals (1.235,-1)", [] { return math_round_decimals(16, -1); }, 20.0},
        {"decimals big stays", [] { return math_round_decimals(123456.789, 5); }, 123456.789},
        {"power10 (1234.5,2)", [] { return math_round_to_power10(1234.5, 2); }, 1200.0},
        {"power10 (-0.126,-2)", [] { return math_round_to_power10(-0.126, -2); }, -0.13},
        {"round1e10 near 3", [] { return math_round_1e10(2.99999999999); }, 3.0},
        {"frac -2.75", [] { return math_frac(-2.75); }, -0.75},
        {"extent ratio", [] { return math_max_extent_ratio(0, 10, 5, 25, -2); }, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const double got = c.f();
        // Rows expecting 0 or 1e17 must match exactly, so cos 90 has to be a true zero and not the
        // 6e-17 that plain radian cosine yields. Every other row allows a relative error of 1e-12,
        // with at least 1e-12 absolute for values below 1.
        if (c.want == 0.0 || c.want == 1e17)
            EXPECT_EQ(got, c.want);  // exact, not merely close
        else
            EXPECT_NEAR(got, c.want, 1e-12 * std::fmax(1.0, std::fabs(c.want)));
    }
}

TEST(DegreeMathTest, AxisWindowIsNarrowerThanTheTolerance) {
    // 90.0000001 lies 1e-7 off the axis, well inside geom_tolerance, yet its cosine must not snap
    // to zero. The 1e-9 offset in the table does snap.
    EXPECT_NE(math_cos_deg(90.0000001), 0.0);
    EXPECT_NE(math_sin_deg(180.0000001), 0.0);
    // Not-a-number passes through the reduction.
    EXPECT_TRUE(std::isnan(math_normalize_angle_deg(NAN)));
}

// The pair must equal the single functions bit for bit, at the axis
// windows' edges, for angles out of one turn and for odd fractions alike.
TEST(DegreeMathTest, SinCosPairMatchesTheSingleFunctions) {
    // Covers NaN, infinity, both signed zeros, tiny values and angles beyond one turn. memcmp
    // compares bits, so -0.0 against 0.0 and NaN results must also agree, which == cannot check.
    const double angles[] = {
        0.0,        1e-9,   -1e-9,  90.0,  90.000000001, 90.0000001, 180.0,  179.999999999,
        270.0,      -90.0,  360.0,  450.0, -725.25,      10.0,       -10.0,  33.333333333,
        1234.56789, 1e-300, NAN,    -0.0,  359.99999999, -359.9999,  -360.0, 720.0,
        -1e-300,    -180.0, -270.0, 630.0, INFINITY};
    for (double a : angles) {
        double s = 1.0, c = 1.0;
        math_sincos_deg(a, &s, &c);
        const double want_s = math_sin_deg(a), want_c = math_cos_deg(a);
        EXPECT_EQ(std::memcmp(&s, &want_s, sizeof s), 0) << "sin " << a;
        EXPECT_EQ(std::memcmp(&c, &want_c, sizeof c), 0) << "cos " << a;
    }
    // 7201 angles from -1332 to 1332 in steps of 0.37 sweep several turns with odd fractions.
    // ASSERT stops at the first mismatch instead of flooding the log.
    for (int k = -3600; k <= 3600; ++k) {
        const double a = k * 0.37;
        double s = 0.0, c = 0.0;
        math_sincos_deg(a, &s, &c);
        const double want_s = math_sin_deg(a), want_c = math_cos_deg(a);
        ASSERT_EQ(std::memcmp(&s, &want_s, sizeof s), 0) << "sin " << a;
        ASSERT_EQ(std::memcmp(&c, &want_c, sizeof c), 0) << "cos " << a;
    }
}

TEST(DegreeMathTest, ExtendedGcd) {
    // Each row also checks s*a + t*b = g: for 35 and 15 that is 1*35 - 2*15 = 5, and for -12 and 8
    // it is -12 + 8 = -4.
    struct {
        int a, b, g, s, t;
    } cases[] = {
        {12, 8, 4, 1, -1},
        {12, 4, 4, 0, 1},  // b divides a
        {35, 15, 5, 1, -2},
        {-12, 8, -4, 1, 1},  // truncating division keeps the sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
        int s = 99, t = 99;
        EXPECT_EQ(math_ext_gcd(c.a, c.b, &s, &t), c.g);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(t, c.t);
        EXPECT_EQ(s * c.a + t * c.b, c.g);
    }
}

TEST(DegreeMathTest, SwapsAndReader) {
    int a = 1, b = 2;
    math_swap_int(&a, &b);
    // a*10 + b checks both values in one comparison: it is 21 only after a swap, against 12
    // before.
    EXPECT_EQ(a * 10 + b, 21);
    double x = 1.5, y = -3;
    math_swap_double(&x, &y);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 1.5);
    EXPECT_EQ(math_get_double(&y), 1.5);
}

}  // namespace KV_FILE_ID
