/*
 * Tests the matrix type from its storage layout up to camera projection. Placements built from
 * position, rotation and scale are compared with the same steps done by quaternion and vector,
 * then inverted and taken apart again. The camera tests chain world, view and projection to see
 * which points land in clip space. Vectors are columns, so the rightmost matrix acts first, and +z
 * is forward.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "engine/math/Matrix4x4.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;
using mathtest::Near;
using mathtest::SameRotation;

namespace {

// One row of the shared table; euler is in degrees.
struct Placement {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// The rows mix uneven scales, a steep pitch and negative scales, because uniform or positive
// scales would hide mistakes in order and sign.
const Placement kPlacements[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {10, 20, 30}, {2, 3, 4}},
    {{-5, 0.5f, 7}, {-80, 170, 45}, {0.5f, 1, 0.25f}},
    {{0, -3, 0}, {0, 90, 0}, {-2, 1, 1}}, // mirrored
    {{4, 4, 4}, {33, -12, 250}, {1, 1, -3}},
};

TEST(Matrix4x4, ColumnMajorLayoutAndAccess) {
    Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    // Element (row, column) is m[row + 4 * column], so the translation in column 3 fills m[12] to
    // m[14], and t(3, 0) is m[3].
    EXPECT_FLOAT_EQ(t.m[12], 1);
    EXPECT_FLOAT_EQ(t.m[13], 2);
    EXPECT_FLOAT_EQ(t.m[14], 3);
    EXPECT_FLOAT_EQ(t(0, 3), 1);
    EXPECT_FLOAT_EQ(t(2, 3), 3);
    t(3, 0) = 9;
    EXPECT_FLOAT_EQ(t.m[3], 9);
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    EXPECT_EQ(t.GetRow(3), Vector4(9, 0, 0, 1));
    EXPECT_EQ(t.transpose().GetColumn(3), t.GetRow(3));
    t.SetRow(1, {5, 6, 7, 8});
    // From here on the values build on earlier writes: row 1 supplies the 7, and the 1 is still
    // the diagonal of the translation matrix.
    EXPECT_EQ(t.GetColumn(2), Vector4(0, 7, 1, 0));
    t.SetColumn(0, {4, 3, 2, 1});
    EXPECT_EQ(t.GetRow(0), Vector4(4, 0, 0, 1));
    EXPECT_EQ(Matrix4x4(), Matrix4x4::identity());
    EXPECT_EQ(Matrix4x4::zero().GetColumn(3), Vector4::zero());
}

TEST(Matrix4x4, TrsAgreesWithQuaternionRotationAndComposes) {
    const Vector3 points[] = {{1, 0, 0}, {0.5f, -2, 3}, {0, 0, 0}};
    for (const auto& pl : kPlacements) {
        const Quaternion q = Quaternion::Euler(pl.euler);
        const Matrix4x4 m = Matrix4x4::TRS(pl.position, q, pl.scale);
        // Scale acts first, along the object's own axes. Rotating before an uneven scale would
        // shear the shape.
        EXPECT_TRUE(Near(m, Matrix4x4::Translate(pl.position) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(pl.scale)));
        for (const auto& p : points) {
            const Vector3 expected = pl.position + q * Vector3::Scale(pl.scale, p);
            EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-4f)) << pl.euler;
            // MultiplyPoint also divides by w. It agrees with MultiplyPoint3x4 here because the
            // bottom row of a placement is (0, 0, 0, 1) and w stays 1.
            EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-4f));
            // Vectors are directions, so the position must not be added.
            EXPECT_TRUE(Near(m.MultiplyVector(p), q * Vector3::Scale(pl.scale, p), 1e-4f));
            EXPECT_TRUE(Near((m * Vector4(p, 1)).xyz(), expected, 1e-4f));
        }
    }
    // A * B applies B first.
    const Matrix4x4 moveThenTurn = Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)) * Matrix4x4::Translate({0, 0, 1});
    // The origin moves to (0, 0, 1) and then turns to +x. In the other order it would end at (0,
    // 0, 1).
    EXPECT_TRUE(Near(moveThenTurn.MultiplyPoint(Vector3::zero()), Vector3::right()));
}

TEST(Matrix4x4, InverseRoundTripsAndDeterminantMeasuresVolume) {
    for (const auto& pl : kPlacements) {
        const Matrix4x4 m = Matrix4x4::TRS(pl.position, Quaternion::Euler(pl.euler), pl.scale);
        const Matrix4x4 inv = m.inverse();
        EXPECT_TRUE(Near(m * inv, Matrix4x4::identity(), 1e-5f)) << pl.euler;
        EXPECT_TRUE(Near(inv * m, Matrix4x4::identity(), 1e-5f)) << pl.euler;
        const Vector3 p(3, -1, 2);
        EXPECT_TRUE(Near(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f));
        // A rotation has determinant 1, so only the scales remain: 2 * 3 * 4 = 24 in the second
        // row, and a mirrored row gives a negative value.
        EXPECT_NEAR(m.determinant(), pl.scale.x * pl.scale.y * pl.scale.z, 1e-4f);
    }
    // A projective matrix inverts too.
    const Matrix4x4 proj = Matrix4x4::Perspective(70, 1.5f, 0.1f, 100);
    EXPECT_TRUE(Near(proj * proj.inverse(), Matrix4x4::identity(), 1e-5f));
    const Vector3 p(0.3f, -0.2f, 5);
    // The projection leaves w equal to the depth 5, so both directions need the divide by w to
    // bring the point back.
    EXPECT_TRUE(Near(proj.inverse().MultiplyPoint(proj.MultiplyPoint(p)), p, 1e-4f));
    // Singular gives zero.
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());
    EXPECT_FLOAT_EQ(Matrix4x4::zero().determinant(), 0);
}

TEST(Matrix4x4, PositionRotationAndScaleComeBackOut) {
    for (const auto& pl : kPlacements) {
        const Quaternion q = Quaternion::Euler(pl.euler);
        const Matrix4x4 m = Matrix4x4::TRS(pl.position, q, pl.scale);
        EXPECT_EQ(m.GetPosition(), pl.position);
        const Vector3 scale = m.lossyScale();
        // Compare the rebuilt matrix, not the parts: a mirror on z equals a mirror on x plus a
        // half turn about y, so mirrored parts may differ from the input and still be right.
        EXPECT_TRUE(Near(Matrix4x4::TRS(m.GetPosition(), m.rotation(), scale), m, 1e-5f)) << pl.euler;
        // With positive scales the split is unique, so the parts must match the input.
        if (pl.scale.x > 0 && pl.scale.y > 0 && pl.scale.z > 0) {
            EXPECT_TRUE(SameRotation(m.rotation(), q)) << pl.euler;
            EXPECT_TRUE(Near(scale, pl.scale, 1e-5f));
        }
    }
    // Mirrored on x: the mirror stays on x and the rotation is the one given.
    const Matrix4x4 mirrored = Matrix4x4::TRS({}, Quaternion::Euler(0, 90, 0), {-2, 1, 1});
    EXPECT_TRUE(Near(mirrored.lossyScale(), {-2, 1, 1}));
    EXPECT_TRUE(SameRotation(mirrored.rotation(), Quaternion::Euler(0, 90, 0)));
}

// A camera at (0, 2, -10) looking at the origin, 60 degree vertical field of view, 2:1 aspect.
class CameraProjection : public ::testing::Test {
protected:
    // Members are initialised in the order declared, so world must stay above view, which is
    // computed from it. LookAt gives the camera's placement; its inverse takes world points into
    // camera space.
    const Matrix4x4 world = Matrix4x4::LookAt({0, 2, -10}, {0, 0, 0}, Vector3::up());
    const Matrix4x4 view = world.inverse();
    const Matrix4x4 proj = Matrix4x4::Perspective(60, 2.0f, 0.5f, 100.0f);

    // The result is not divided by w, because Inside needs the sign of w.
    Vector4 Clip(const Vector3& worldPoint) const { return proj * (view * Vector4(worldPoint, 1)); }
    // For w > 0 these tests equal -1 to 1 after the divide. Without the sign test, the divide
    // could fold points behind the camera back into view.
    static bool Inside(const Vector4& c) {
        return c.w > 0 && std::fabs(c.x) <= c.w && std::fabs(c.y) <= c.w && std::fabs(c.z) <= c.w;
    }
};

TEST_F(CameraProjection, LookAtPlacesTheCameraFacingItsTarget) {
    const Vector3 toTarget = Vector3(0, -2, 10).normalized();
    EXPECT_TRUE(Near(world.GetColumn(2).xyz(), toTarget));
    EXPECT_TRUE(Near(world.GetPosition(), {0, 2, -10}));
    EXPECT_GT(world.GetColumn(1).y, 0.0f);     // camera up stays up
    EXPECT_NEAR(world.GetColumn(0).y, 0.0f, 1e-6f); // no roll
    // In view space the target lies straight ahead at its distance.
    EXPECT_TRUE(Near(view.MultiplyPoint3x4({0, 0, 0}), {0, 0, std::sqrt(104.0f)}, 1e-4f));
}

TEST_F(CameraProjection, PointsInFrontLandInsideClipSpace) {
    // The points are built from the camera's own axes, so depth and offset are exact despite its
    // downward tilt.
    const Vector3 right = world.GetColumn(0).xyz(), up = world.GetColumn(1).xyz(), fwd = world.GetColumn(2).xyz();
    const Vector3 eye = world.GetPosition();
    struct Case {
        Vector3 point;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},
        {eye + fwd * 0.6f, true},
        {eye + fwd * 99.0f, true},
        {eye + fwd * 5.0f + right * 4.0f + up * 2.0f, true}, // inside the corner (x limit 2 * 5 tan 30 = 5.77)
        {eye - fwd * 5.0f, false},                         // behind the camera
        {eye + fwd * 0.4f, false},                         // before the near plane
        {eye + fwd * 101.0f, false},                       // past the far plane
        {eye + fwd * 5.0f + up * 3.0f, false},             // above the top (5 tan 30 = 2.89)
        {eye + fwd * 5.0f + right * 6.0f, false},          // right of the frustum
    };
    // The rows sit just on either side of the limits: depths 0.6 and 99 are in, 0.4 and 101 are
    // out, with the planes at 0.5 and 100.
    for (const auto& c : cases) EXPECT_EQ(Inside(Clip(c.point)), c.inside) << c.point << " clip " << Clip(c.point);

    // Near maps to -1, far to +1; right stays right and up stays up on screen (no mirror).
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 0.5f}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 100.0f}).z, 1.0f, 1e-4f);
    // f is 1 / tan(30 degrees) = 1.732. At depth 10 one unit up lands at f / 10 = 0.173, and one
    // unit right at half of that because of the 2:1 aspect.
    const float f = 1.0f / std::tan(engine::Mathf::PI / 6);
    EXPECT_TRUE(Near(proj.MultiplyPoint({1, 1, 10}).xy(), {f / 2.0f / 10.0f, f / 10.0f}));
    EXPECT_GT(proj.MultiplyPoint(view.MultiplyPoint3x4(eye + fwd * 5.0f + right)).x, 0.0f);
    EXPECT_GT(proj.MultiplyPoint(view.MultiplyPoint3x4(eye + fwd * 5.0f + up)).y, 0.0f);
}

TEST(Matrix4x4, OrthoMapsTheBoxOntoClipSpace) {
    // The box is off centre on each axis, so a missing offset would show; its middle (-1, 1, 5.5)
    // must land on zero.
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 2, -1, 3, 0.5f, 10.5f);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -1, 0.5f}), {-1, -1, -1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({2, 3, 10.5f}), {1, 1, 1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({-1, 1, 5.5f}), {0, 0, 0}));
}

} // namespace
