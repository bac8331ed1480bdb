/*
 * Tests how coroutines started on a behaviour wait, resume and stop. The routines of Runner and
 * Stepper append to a log as they get past their waits, and the tests step the engine with Frames
 * and compare the log's order and length. Frames takes a count and a frame length, 0.02 s when
 * left out, which here is also one physics step. StartRoutine runs a routine up to its first wait
 * at once, without a frame.
 */
#include <gtest/gtest.h>

#include <functional>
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
// Logs its name once per later physics step, `count` times; the count starts over on a restart.
class Stepper : public Behaviour {
    ENGINE_COMPONENT(Stepper, Behaviour)
public:
    std::string* log = nullptr;
    std::function<void()> inNextFixedUpdate;  // run once, inside the next step's FixedUpdate
    RoutineHandle handle;
    // A member and not a local of the routine, so that setting it to 0 from outside starts the
    // count over while the same coroutine keeps running.
    int done = 0;
    int count = 3;

    void FixedUpdate() override {
        if (!inNextFixedUpdate) return;
        // Moved out and cleared before the call, so a function that sets inNextFixedUpdate again
        // is kept for the next step. The explicit nullptr is needed because a moved-from
        // std::function has an unspecified value.
        auto run = std::move(inNextFixedUpdate);
        inNextFixedUpdate = nullptr;
        run();
    }
    Routine Later() {
        while (done < count) {
            co_await WaitForNextFixedStep();
            *log += name();
            ++done;
        }
    }
    // The same with plain fixed-step waits that pass over the step they began in.
    Routine Plain() {
        while (done < count) {
            // A wait begun inside FixedUpdate can resume later in that same step, where fixedTime
            // still equals the saved value; the loop then waits again. After a logged step the
            // saved time is that step's own, so one wait is enough.
            const float step = Time::fixedTime();
            do co_await WaitForFixedUpdate();
            while (Time::fixedTime() == step);
            *log += name();
            ++done;
        }
    }
};
} // namespace

ENGINE_REGISTER(Runner) {}
ENGINE_REGISTER(Stepper) {}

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
    // The fifth frame at scale 1 brings game time to 5 * 0.02 = 0.1 s; after four it stood at
    // 0.08.
    Frames(1);
    EXPECT_EQ(r->log, (std::vector<std::string>{"real", "game"}));
}

TEST_F(Routines, NestedRoutineAndEndOfFrame) {
    Runner* r = Make();
    r->StartRoutine(r->Parent());
    EXPECT_EQ(r->log, (std::vector<std::string>{"parent-start", "child-start"})) << "runs to its first wait at once";
    // One frame is enough for the rest: NextFrame resumes Child, its end lets Parent go on in the
    // same frame, and the end-of-frame wait is met before Frames returns.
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

TEST_F(Routines, AWaitForALaterStepSkipsItsOwnStepAndARestartedWaitQueuesAsANewRoutine) {
    // a, b and c start in one step's FixedUpdate; in the next step's FixedUpdate a starts over.
    // Every way of waiting and starting over must log the same steps in the same order.
    enum class Way { LaterAndRestart, LaterAndNewRoutine, PlainAndNewRoutine };
    for (const Way way : {Way::LaterAndRestart, Way::LaterAndNewRoutine, Way::PlainAndNewRoutine}) {
        // The old engine is destroyed before the new one is built; assigning straight from
        // make_unique would have two alive for a moment.
        engine.reset();
        engine = std::make_unique<Engine>();
        std::string log;
        std::vector<Stepper*> s;
        for (const char* name : {"a", "b", "c"}) {
            s.push_back(SceneObject::Create(name)->AddComponent<Stepper>());
            s.back()->log = &log;
        }
        auto start = [&](Stepper* x) {
            x->done = 0;
            // On the first start the handle is empty, so RestartWait returns false and a new
            // routine is started below.
            if (way == Way::LaterAndRestart && engine->routines().RestartWait(x->handle)) return;
            x->StopAllRoutines();
            x->handle = x->StartRoutine(way == Way::PlainAndNewRoutine ? x->Plain() : x->Later());
        };
        s[0]->inNextFixedUpdate = [&] { for (Stepper* x : s) start(x); };
        for (int frame = 0; frame < 6; ++frame) {
            if (frame == 1) s[0]->inNextFixedUpdate = [&] { start(s[0]); };
            Frames(1);
            log += "|";
        }
        // Frame 0 starts the three and logs nothing. In frame 1 a starts over, so b and c log
        // alone and a queues behind them. Frames 2 and 3 give bca, which brings b and c to three
        // entries; a logs its third in frame 4, and frame 5 is empty.
        EXPECT_EQ(log, "|bc|bca|bca|a||") << static_cast<int>(way);
        EXPECT_EQ(engine->routines().ActiveCount(), 0);
    }
}

TEST_F(Routines, ARestartedWaitNeedsTheOwnersOnlyRoutineWaitingForALaterStep) {
    Stepper* x = SceneObject::Create("x")->AddComponent<Stepper>();
    std::string log;
    x->log = &log;
    x->count = 100;
    const RoutineHandle later = x->StartRoutine(x->Later());
    EXPECT_TRUE(engine->routines().RestartWait(later));
    const RoutineHandle plain = x->StartRoutine(x->Plain());  // a second routine of the same owner
    EXPECT_FALSE(engine->routines().RestartWait(later));
    // With later stopped, plain is the one routine the owner has left, so its refusal below comes
    // from the kind of wait and not from the number of routines.
    x->StopRoutine(later);
    EXPECT_FALSE(engine->routines().RestartWait(later)) << "stopped";
    EXPECT_FALSE(engine->routines().RestartWait(plain)) << "a plain fixed-step wait";
    EXPECT_FALSE(engine->routines().RestartWait({})) << "no routine";
}
