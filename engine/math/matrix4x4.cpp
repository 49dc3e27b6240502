/*
 * Builds and applies 4x4 transforms for column vectors, with translation in the last column and
 * view depth along +z. Matrices made by TRS and the two projections are chained with operator*,
 * where the right-hand one acts first, and then applied to points or directions. A
 * default-constructed matrix is the identity, and several methods fill in only the entries that
 * differ from it.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>

namespace pulpline {

// Scales first, then rotates, then moves. Each of the first three columns is a rotated axis times
// its scale; a quarter turn about z sends the x column to (0, s.x, 0). The quaternion must have
// unit length, as it is not normalised here, and the bottom row keeps its identity values.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4 r;
    r.at(0, 0) = (1 - 2 * (y * y + z * z)) * s.x;
    r.at(1, 0) = (2 * (x * y + w * z)) * s.x;
    r.at(2, 0) = (2 * (x * z - w * y)) * s.x;
    r.at(0, 1) = (2 * (x * y - w * z)) * s.y;
    r.at(1, 1) = (1 - 2 * (x * x + z * z)) * s.y;
    r.at(2, 1) = (2 * (y * z + w * x)) * s.y;
    r.at(0, 2) = (2 * (x * z + w * y)) * s.z;
    r.at(1, 2) = (2 * (y * z - w * x)) * s.z;
    r.at(2, 2) = (1 - 2 * (x * x + y * y)) * s.z;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

// `aspect` is width over height. zNear and zFar must differ, aspect must not be 0, and the angle
// must lie between 0 and 180 degrees, or the divisions break down.
Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r;
    // Clears the identity's diagonal; a 1 left at (3, 3) would be added to the depth that becomes
    // w.
    for (float& v : r.m) v = 0.0f;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // View space looks down +z; map z in [near, far] to clip [-1, 1].
    r.at(2, 2) = (zFar + zNear) / (zFar - zNear);
    // With near 1 and far 3 the row is 2z - 3: z = 1 gives -1 over w = 1, and z = 3 gives 3 over w
    // = 3, which is 1.
    r.at(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Copies view z into w, so the later divide by w shrinks distant things.
    r.at(3, 2) = 1.0f;
    return r;
}

// Maps each range linearly to [-1, 1]: with l = 0 and rt = 800, x = 0 gives -1 and x = 800 gives
// 1. The bounds of each pair must differ. The bottom row stays as in the identity, so w remains 1
// and size does not change with depth.
Matrix4x4 Matrix4x4::Orthographic(float l, float rt, float b, float t, float n, float f) {
    Matrix4x4 r;
    r.at(0, 0) = 2.0f / (rt - l);
    r.at(1, 1) = 2.0f / (t - b);
    r.at(2, 2) = 2.0f / (f - n);
    r.at(0, 3) = -(rt + l) / (rt - l);
    r.at(1, 3) = -(t + b) / (t - b);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
}

// (A * B) * v equals A * (B * v) up to rounding, so a parent's matrix goes on the left of its
// child's. The product is built in a separate matrix because every entry needs the operands
// unchanged.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rw = 0; rw < 4; ++rw) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += at(rw, k) * o.at(k, c);
            r.at(rw, c) = s;
        }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

// Use this for projections, since it divides by w. When w is 0 it divides by 1 instead, which
// avoids infinities but leaves the point unprojected.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
    const float w = r.w != 0.0f ? r.w : 1.0f;
    return {r.x / w, r.y / w, r.z / w};
}

// Skips the bottom row and the divide, so it matches MultiplyPoint only when that row is 0, 0, 0,
// 1, as TRS leaves it.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Leaves out the translation column, as a direction has no position. Scale still applies, so a
// unit vector may not stay one.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int rw = 0; rw < 4; ++rw) r.at(rw, c) = at(c, rw);
    return r;
}

Matrix4x4 Matrix4x4::inverse() const {
    // Cofactor expansion; returns identity for a singular matrix.
    const float* a = m;
    // Holds the adjugate, still to be divided by the determinant. The formulas work for row or
    // column storage alike, because transposing a matrix transposes its inverse.
    float inv[16];
    // Each entry is a signed 3x3 determinant. inv[4 * i + j] uses no element from a[4 * j] to a[4
    // * j + 3], nor any whose index leaves i when divided by 4, which helps when checking a term.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first four elements, reusing the cofactors already computed for them.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // The threshold is absolute, so a tiny uniform scale counts as singular too: 1e-7 on each axis
    // gives a determinant of about 1e-21.
    if (std::fabs(det) < 1e-20f) return r;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}

}  // namespace pulpline
