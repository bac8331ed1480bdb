#pragma once
#include <cassert>
#include <iosfwd>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

// 4x4 float matrix, column-major in memory (OpenGL order): m[col * 4 + row]. Acts on column vectors
// (M * v), so A * B applies B first.
//
// Camera convention: view space is the camera's own frame (x right, y up, looking along +z), so a view
// matrix is the inverse of the camera's world placement (e.g. LookAt(eye, target, up).inverse()).
// Perspective and Ortho map that view space to OpenGL clip space: x, y, z in [-w, w], near plane at
// z = -w, far plane at z = +w, w = view depth for Perspective. There is no mirror between view space
// and normalised device coordinates, so the winding seen on screen is the winding seen from the camera.
struct Matrix4x4 {
    // Default is the identity.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    static constexpr Matrix4x4 identity() { return {}; }
    static constexpr Matrix4x4 zero() { return {Vector4::zero(), Vector4::zero(), Vector4::zero(), Vector4::zero()}; }

    // Element at row, col (each 0..3).
    constexpr float& operator()(int row, int col) {
        assert(row >= 0 && row < 4 && col >= 0 && col < 4);
        return m[col * 4 + row];
    }
    constexpr float operator()(int row, int col) const {
        assert(row >= 0 && row < 4 && col >= 0 && col < 4);
        return m[col * 4 + row];
    }

    constexpr Vector4 GetColumn(int i) const {
        assert(i >= 0 && i < 4);
        return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
    }
    constexpr void SetColumn(int i, const Vector4& c) {
        assert(i >= 0 && i < 4);
        m[i * 4] = c.x; m[i * 4 + 1] = c.y; m[i * 4 + 2] = c.z; m[i * 4 + 3] = c.w;
    }
    constexpr Vector4 GetRow(int i) const {
        assert(i >= 0 && i < 4);
        return {m[i], m[4 + i], m[8 + i], m[12 + i]};
    }
    constexpr void SetRow(int i, const Vector4& r) {
        assert(i >= 0 && i < 4);
        m[i] = r.x; m[4 + i] = r.y; m[8 + i] = r.z; m[12 + i] = r.w;
    }

    // Translation part (column 3).
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // Rotation part of a TRS matrix (scale divided out, see lossyScale); identity when column 2 is zero.
    Quaternion rotation() const;
    // Lengths of the first three columns; x is negative when the matrix mirrors, so that
    // TRS(GetPosition(), rotation(), lossyScale()) rebuilds a TRS matrix.
    Vector3 lossyScale() const;

    // General inverse; zero() for a singular matrix.
    Matrix4x4 inverse() const;
    constexpr Matrix4x4 transpose() const {
        Matrix4x4 t;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) t.m[r * 4 + c] = m[c * 4 + r];
        return t;
    }
    float determinant() const;

    // p transformed with perspective divide (the result's w must not be 0).
    Vector3 MultiplyPoint(const Vector3& p) const {
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        const float inv = 1.0f / w;
        return {(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) * inv,
                (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) * inv,
                (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) * inv};
    }
    // p transformed by an affine matrix (bottom row ignored).
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Direction v transformed by the 3x3 part (no translation).
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
                m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    // Translate * Rotate * Scale: scales, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static constexpr Matrix4x4 Translate(const Vector3& v) {
        Matrix4x4 r;
        r.m[12] = v.x; r.m[13] = v.y; r.m[14] = v.z;
        return r;
    }
    static Matrix4x4 Rotate(const Quaternion& q) { return TRS(Vector3::zero(), q, Vector3::one()); }
    static constexpr Matrix4x4 Scale(const Vector3& v) {
        Matrix4x4 r;
        r.m[0] = v.x; r.m[5] = v.y; r.m[10] = v.z;
        return r;
    }

    // Projection for a camera looking along +z: vertical field of view in degrees (0, 180), aspect
    // width / height > 0, 0 < zNear < zFar. Points inside the frustum land inside OpenGL clip space.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    // Orthographic projection of the view-space box [left, right] x [bottom, top] x [zNear, zFar]
    // onto clip space [-1, 1]^3 (zNear to -1); the bounds must differ.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // World placement of an object at eye whose forward points at target (up as in LookRotation).
    // Its inverse is the view matrix of a camera so placed.
    static Matrix4x4 LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
};

constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r = Matrix4x4::zero();
    for (int c = 0; c < 4; ++c) {
        const float b0 = b.m[c * 4], b1 = b.m[c * 4 + 1], b2 = b.m[c * 4 + 2], b3 = b.m[c * 4 + 3];
        for (int row = 0; row < 4; ++row)
            r.m[c * 4 + row] = a.m[row] * b0 + a.m[4 + row] * b1 + a.m[8 + row] * b2 + a.m[12 + row] * b3;
    }
    return r;
}

constexpr Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

// Exact element compare.
constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}
constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

// Writes the four rows, one per line.
std::ostream& operator<<(std::ostream& out, const Matrix4x4& mat);

} // namespace engine
