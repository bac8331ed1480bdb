#pragma once
// Expects two points to lie within eps metres of each other, printing both when they do not.
#include <gtest/gtest.h>

#include "engine/math/Vector3.h"

inline void ExpectNear(const engine::Vector3& a, const engine::Vector3& b, float eps = 1e-4f) {
    EXPECT_LT(engine::Vector3::Distance(a, b), eps) << a << " vs " << b;
}
