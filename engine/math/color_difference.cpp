/*
 * Measures colour distance in two stages: a Color is made linear, turned into XYZ and then Lab,
 * and two Lab values are compared by CIE76 or CIEDE2000. The Color overloads only convert and
 * forward. The arithmetic runs in double, and only Lab fields and results are rounded to float.
 */
#include "engine/math/color_difference.h"

#include <algorithm>
#include <cmath>

namespace pulpline {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Linear(float channel) {
    const double c = std::clamp(static_cast<double>(channel), 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A cube root is infinitely steep at 0, so dark values use a straight line. Both pieces give 6/29
// at t = e, so the curve has no jump.
double LabCurve(double t) {
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double Degrees(double radians) { return radians * 180.0 / kPi; }
double Radians(double degrees) { return degrees * kPi / 180.0; }

// Hue angle in degrees, 0..360; 0 for a neutral colour.
double HueDegrees(double b, double a) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = Degrees(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
}

}  // namespace

Lab ToLab(Color c) {
    const double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    // sRGB to XYZ, normalised by the D65 white point.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    // Y needs no divisor because its weights sum to 1. White gives 1 on all three axes, hence L =
    // 100 with a and b about 0.
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    return {static_cast<float>(116.0 * fy - 16.0), static_cast<float>(500.0 * (fx - fy)),
            static_cast<float>(200.0 * (fy - fz))};
}

float DeltaE76(Lab x, Lab y) {
    const double dL = x.L - y.L, da = x.a - y.a, db = x.b - y.b;
    return static_cast<float>(std::sqrt(dL * dL + da * da + db * db));
}

float DeltaE76(Color x, Color y) { return DeltaE76(ToLab(x), ToLab(y)); }

float DeltaE2000(Lab x, Lab y) {
    const double L1 = x.L, a1 = x.a, b1 = x.b, L2 = y.L, a2 = y.a, b2 = y.b;
    const double pow25to7 = 6103515625.0;  // 25^7
    const double cMean = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2.0;
    const double cMean7 = std::pow(cMean, 7.0);
    // Stretches the a axis for weak colours: g is 0.5 when both are neutral and falls towards 0 as
    // chroma grows.
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + pow25to7)));
    const double a1p = (1.0 + g) * a1, a2p = (1.0 + g) * a2;
    const double c1p = std::hypot(a1p, b1), c2p = std::hypot(a2p, b2);
    const double h1p = HueDegrees(b1, a1p), h2p = HueDegrees(b2, a2p);

    const double dLp = L2 - L1, dCp = c2p - c1p;
    double dhp = 0.0;
    // A neutral colour has no real hue, so the hue difference stays 0 when either chroma is 0.
    if (c1p * c2p != 0.0) {
        dhp = h2p - h1p;
        // Takes the short way round the circle: from 350 to 10 the raw -340 becomes 20.
        if (dhp > 180.0) dhp -= 360.0;
        if (dhp < -180.0) dhp += 360.0;
    }
    const double dHp = 2.0 * std::sqrt(c1p * c2p) * std::sin(Radians(dhp / 2.0));

    const double lMean = (L1 + L2) / 2.0, cpMean = (c1p + c2p) / 2.0;
    // With one neutral colour its hue is 0, so the plain sum is already the other colour's hue.
    double hMean = h1p + h2p;
    if (c1p * c2p != 0.0) {
        // Hues more than 180 apart are averaged across the 0/360 seam: 350 and 10 give 0, not 180.
        if (std::fabs(h1p - h2p) <= 180.0)
            hMean = (h1p + h2p) / 2.0;
        else
            hMean = h1p + h2p < 360.0 ? (h1p + h2p + 360.0) / 2.0 : (h1p + h2p - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(Radians(hMean - 30.0)) + 0.24 * std::cos(Radians(2.0 * hMean)) +
                     0.32 * std::cos(Radians(3.0 * hMean + 6.0)) -
                     0.20 * std::cos(Radians(4.0 * hMean - 63.0));
    // Peaks at 30 for a mean hue of 275 and fades quickly on both sides, so the chroma-hue cross
    // term below matters mainly for blues.
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double cpMean7 = std::pow(cpMean, 7.0);
    const double rc = 2.0 * std::sqrt(cpMean7 / (cpMean7 + pow25to7));
    const double l50 = (lMean - 50.0) * (lMean - 50.0);
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sc = 1.0 + 0.045 * cpMean;
    const double sh = 1.0 + 0.015 * cpMean * t;
    const double rt = -std::sin(Radians(2.0 * dTheta)) * rc;
    const double l = dLp / sl, c = dCp / sc, h = dHp / sh;
    // The cross term can be negative, so the sum is held at 0 or above to keep rounding from
    // giving the root a negative input.
    return static_cast<float>(std::sqrt(std::max(0.0, l * l + c * c + h * h + rt * c * h)));
}

float DeltaE2000(Color x, Color y) { return DeltaE2000(ToLab(x), ToLab(y)); }

}  // namespace pulpline
