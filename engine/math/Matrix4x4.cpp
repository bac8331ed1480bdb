/*
 * Builds placement and projection matrices, takes placements apart again and inverts them. TRS
 * makes the placements, also for LookAt; lossyScale and rotation read the columns back and must
 * agree that a mirror belongs to x. The inverse of a camera placement is the view matrix, which a
 * projection then multiplies from the left. Indices are column-major throughout, so m[12] to m[14]
 * hold the translation.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>
#include <ostream>

namespace engine {

namespace {

// Adjugate (transposed cofactors) of a; works in either memory order. Returns the determinant.
float Adjugate(const float* a, float* inv) {
    // Each entry is the signed determinant of the 3x3 block left after removing one row and one
    // column. inv must not overlap a, since a is read until the last line. Memory order does not
    // matter because transposing a matrix transposes its inverse too.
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
    // These four cofactors are already computed, so the determinant costs only one more expansion.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

} // namespace

Matrix4x4 Matrix4x4::inverse() const {
    Matrix4x4 r;
    const float det = Adjugate(m, r.m);
    // Only an exact zero counts as singular. A uniform scale of 0.01 has a determinant near
    // 0.000001 and still inverts, which a tolerance could wrongly reject.
    if (det == 0.0f) return zero();
    const float inv = 1.0f / det;
    for (float& e : r.m) e *= inv;
    return r;
}

float Matrix4x4::determinant() const {
    // Cofactor expansion along the first row.
    const float* a = m;
    // c0 to c3 are unsigned minors; the return line applies the alternating signs.
    const float c0 = a[5] * (a[10] * a[15] - a[14] * a[11]) - a[9] * (a[6] * a[15] - a[14] * a[7]) +
                     a[13] * (a[6] * a[11] - a[10] * a[7]);
    const float c1 = a[1] * (a[10] * a[15] - a[14] * a[11]) - a[9] * (a[2] * a[15] - a[14] * a[3]) +
                     a[13] * (a[2] * a[11] - a[10] * a[3]);
    const float c2 = a[1] * (a[6] * a[15] - a[14] * a[7]) - a[5] * (a[2] * a[15] - a[14] * a[3]) +
                     a[13] * (a[2] * a[7] - a[6] * a[3]);
    const float c3 = a[1] * (a[6] * a[11] - a[10] * a[7]) - a[5] * (a[2] * a[11] - a[10] * a[3]) +
                     a[9] * (a[2] * a[7] - a[6] * a[3]);
    return a[0] * c0 - a[4] * c1 + a[8] * c2 - a[12] * c3;
}

Vector3 Matrix4x4::lossyScale() const {
    const Vector3 c0(m[0], m[1], m[2]), c1(m[4], m[5], m[6]), c2(m[8], m[9], m[10]);
    // The triple product is negative when an odd number of axes is mirrored. The columns cannot
    // tell which axis it was, so x takes the sign: a scale of (1, -2, 1) without rotation reads
    // back as (-1, 2, 1), and rotation() supplies the half turn about z that makes up the
    // difference.
    const float det3 = Vector3::Dot(Vector3::Cross(c0, c1), c2);
    const float sx = c0.magnitude();
    return {det3 < 0.0f ? -sx : sx, c1.magnitude(), c2.magnitude()};
}

Quaternion Matrix4x4::rotation() const {
    // Forward and up columns fix the rotation; a mirror shows up as a negative x scale instead.
    return Quaternion::LookRotation(Vector3(m[8], m[9], m[10]), Vector3(m[4], m[5], m[6]));
}

Matrix4x4 Matrix4x4::TRS(const Vector3& p, const Quaternion& q, const Vector3& s) {
    // q must have unit length, as nothing here normalises it. Each column is a rotated axis times
    // one scale component, which is why scaling happens before rotation. For 90 degrees about z,
    // zz and wz are both 0.5, so with s.x = 2 the first column becomes (0, 2, 0).
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    r.m[0] = (1.0f - 2.0f * (yy + zz)) * s.x;
    r.m[1] = 2.0f * (xy + wz) * s.x;
    r.m[2] = 2.0f * (xz - wy) * s.x;
    r.m[3] = 0.0f;
    r.m[4] = 2.0f * (xy - wz) * s.y;
    r.m[5] = (1.0f - 2.0f * (xx + zz)) * s.y;
    r.m[6] = 2.0f * (yz + wx) * s.y;
    r.m[7] = 0.0f;
    r.m[8] = 2.0f * (xz + wy) * s.z;
    r.m[9] = 2.0f * (yz - wx) * s.z;
    r.m[10] = (1.0f - 2.0f * (xx + yy)) * s.z;
    r.m[11] = 0.0f;
    r.m[12] = p.x;
    r.m[13] = p.y;
    r.m[14] = p.z;
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // f is the cotangent of half the field of view. At 90 degrees it is 1, so a point at height 5
    // and depth 5 lands exactly on the top edge.
    const float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
    const float depth = zFar - zNear;
    // Starting from zero rather than identity leaves m[15] at 0, which w needs to equal the depth
    // alone.
    Matrix4x4 r = zero();
    r.m[0] = f / aspect;
    r.m[5] = f;
    // With zNear 1 and zFar 3 this is 2 and m[14] is -3: depth 1 gives -1 / 1 = -1, and depth 3
    // gives 3 / 3 = 1.
    r.m[10] = (zFar + zNear) / depth;
    r.m[11] = 1.0f; // w = view depth
    r.m[14] = -2.0f * zFar * zNear / depth;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    // The identity start supplies m[15] = 1, so w stays 1 for points. With left 0 and right 10,
    // m[0] is 0.2 and m[12] is -1, taking x = 0 to -1 and x = 10 to 1.
    Matrix4x4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = 2.0f / (zFar - zNear);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    return TRS(eye, Quaternion::LookRotation(target - eye, up), Vector3::one());
}

std::ostream& operator<<(std::ostream& out, const Matrix4x4& mat) {
    for (int r = 0; r < 4; ++r) {
        out << (r == 0 ? "[" : " ");
        // Reads through mat(r, c) because memory runs down the columns; the translation therefore
        // prints as the last column.
        for (int c = 0; c < 4; ++c) out << mat(r, c) << (c < 3 ? ", " : "");
        out << (r < 3 ? "\n" : "]");
    }
    return out;
}

} // namespace engine
