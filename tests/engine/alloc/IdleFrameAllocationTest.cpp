// An idle frame (nothing created, destroyed or started) must not touch the heap. This program
// counts every allocation with its own global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/EngineFixture.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {
class Ticker : public Behaviour {
    ENGINE_COMPONENT(Ticker, Behaviour)
public:
    int updates = 0;
    float sum = 0;
    void FixedUpdate() override { sum += Time::deltaTime(); }
    void Update() override { ++updates; }
    void LateUpdate() override { sum += transform()->position().x; }
    Routine Loop() {
        for (;;) {
            co_await NextFrame();
            ++updates;
            co_await WaitForFixedUpdate();
            co_await WaitForSeconds(0.01);
        }
    }
};
} // namespace

ENGINE_REGISTER(Ticker) {}

using IdleFrame = EngineFixture;

TEST_F(IdleFrame, MakesNoHeapAllocation) {
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 200; ++i) {
        SceneObject* o = SceneObject::Create("t");
        SceneObject::Create("child", o->transform());
        tickers.push_back(o->AddComponent<Ticker>());
    }
    for (int i = 0; i < 20; ++i) tickers[i]->StartRoutine(tickers[i]->Loop());
    Frames(5);  // settle: starts done, lists compacted, queues at their working size

    const long before = g_allocations.load();
    Frames(50);
    const long after = g_allocations.load();
    EXPECT_EQ(after - before, 0) << "allocations in 50 idle frames";
    EXPECT_GT(tickers[0]->updates, 50);
}
