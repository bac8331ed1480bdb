#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"

// A fresh engine per test, driven by hand with fixed frame times.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<engine::Engine>(); }
    void TearDown() override { engine.reset(); }

    // Runs n frames of dt real seconds each (default: exactly one physics step per frame).
    void Frames(int n, double dt = 0.02) { engine->RunFrames(n, dt); }

    std::unique_ptr<engine::Engine> engine;
};
