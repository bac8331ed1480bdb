#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {
std::vector<std::string> g_hooks;

struct Late : EngineModule {
    int order() const override { return -5; }  // sorts before the module that adds it
    void OnRender() override { g_hooks.push_back("late.render"); }
    void OnEndOfFrame() override { g_hooks.push_back("late.end"); }
};

struct Adder : EngineModule {
    void OnRender() override {
        g_hooks.push_back("adder.render");
        Engine::Current().GetOrAddModule<Late>();  // added from inside a hook
    }
    void OnEndOfFrame() override { g_hooks.push_back("adder.end"); }
};
} // namespace

using Modules = EngineFixture;

TEST_F(Modules, ModuleAddedInsideAHookJoinsAfterThatRound) {
    g_hooks.clear();
    engine->GetOrAddModule<Adder>();
    Frames(1);
    // The new module misses the render round it was added in, never runs a hook twice, and
    // takes its place by order from the next round on.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"adder.render", "late.end", "adder.end"}));
    g_hooks.clear();
    Frames(1);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"late.render", "adder.render", "late.end", "adder.end"}));
    EXPECT_NE(engine->GetModule<Late>(), nullptr);
}
