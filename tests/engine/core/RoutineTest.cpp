#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {
class Runner : public Behaviour {
    ENGINE_COMPONENT(Runner, Behaviour)
public:
    std::vector<std::string> log;

    Routine GameWait() {
        co_await WaitForSeconds(0.1);
        log.push_back("game");
    }
    Routine RealWait() {
        co_await WaitForSecondsRealtime(0.1);
        log.push_back("real");
    }
    Routine Steps() {
        for (int i = 0; i < 3; ++i) {
            co_await WaitForFixedUpdate();
            log.push_back("step" + std::to_string(i));
        }
    }
    Routine Child() {
        log.push_back("child-start");
        co_await NextFrame();
        log.push_back("child-end");
    }
    Routine Parent() {
        log.push_back("parent-start");
        co_await Child();
        log.push_back("parent-end");
        co_await WaitForEndOfFrame();
        log.push_back("eof");
    }
    Routine Forever() {
        for (;;) {
            co_await NextFrame();
            log.push_back("tick");
        }
    }
};
} // namespace

ENGINE_REGISTER(Runner) {}

class Routines : public EngineFixture {
protected:
    Runner* Make() { return SceneObject::Create("r")->AddComponent<Runner>(); }
};

TEST_F(Routines, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    Runner* r = Make();
    r->StartRoutine(r->GameWait());
    r->StartRoutine(r->RealWait());
    Time::SetTimeScale(0);
    Frames(10);  // 0.2 s of real time, no game time
    EXPECT_EQ(r->log, (std::vector<std::string>{"real"}));
    EXPECT_EQ(engine->physicsSteps(), 0) << "no physics steps while paused";
    Time::SetTimeScale(1);
    Frames(4);
    EXPECT_EQ(r->log, (std::vector<std::string>{"real"}));
    Frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(Routines, NestedRoutineAndEndOfFrame) {
    Runner* r = Make();
    r->StartRoutine(r->Parent());
    EXPECT_EQ(r->log, (std::vector<std::string>{"parent-start", "child-start"})) << "runs to its first wait at once";
    Frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end", "eof"}));
    EXPECT_EQ(engine->routines().ActiveCount(), 0);
}

TEST_F(Routines, PhysicsStepWaits) {
    Runner* r = Make();
    r->StartRoutine(r->Steps());
    Frames(1, 0.04);  // two steps
    EXPECT_EQ(r->log, (std::vector<std::string>{"step0", "step1"}));
    Frames(1, 0.02);
    EXPECT_EQ(r->log.size(), 3u);
}

TEST_F(Routines, StopAndOwnerLifetime) {
    Runner* r = Make();
    RoutineHandle h = r->StartRoutine(r->Forever());
    Frames(2);
    EXPECT_EQ(r->log.size(), 2u);
    r->StopRoutine(h);
    Frames(2);
    EXPECT_EQ(r->log.size(), 2u);

    // A disabled behaviour keeps its routines; a deactivated object stops them.
    r->StartRoutine(r->Forever());
    r->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(r->log.size(), 3u);
    r->gameObject()->SetActive(false);
    Frames(2);
    EXPECT_EQ(r->log.size(), 3u);
    EXPECT_EQ(engine->routines().ActiveCount(), 0);

    r->gameObject()->SetActive(true);
    r->StartRoutine(r->Forever());
    SceneObject::Destroy(r->gameObject());
    Frames(3);
    EXPECT_EQ(engine->routines().ActiveCount(), 0);
}
