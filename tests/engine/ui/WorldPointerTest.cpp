#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerDownHandler.h"
#include "engine/ui/PointerEventData.h"

using namespace engine;

namespace {
// Stands for a soft-body node that selects itself when tapped.
class Tappable : public Behaviour, public PointerDownHandler {
    ENGINE_COMPONENT(Tappable, Behaviour)
public:
    int presses = 0;
    Vector3 where{};
    void OnPointerDown(PointerEventData& e) override {
        ++presses;
        where = e.pointerCurrentRaycast.worldPosition;
    }
};
} // namespace
ENGINE_REGISTER(Tappable) {}

class WorldPointerTest : public UIFixture {};

TEST_F(WorldPointerTest, APressOnAColliderReachesItsHandlerThroughTheCameraRay) {
    SceneObject* camObject = SceneObject::Create("Camera");
    camObject->tag = "MainCamera";
    camObject->AddComponent<Camera>();
    SceneObject* node = SceneObject::Create("Node");
    node->transform()->SetPosition({0, 0, 10});
    node->AddComponent<BoxCollider>();
    auto* tap = node->AddComponent<Tappable>();
    Frames(1);

    events().Click(0, Centre());  // the middle of the screen looks straight at it
    EXPECT_EQ(tap->presses, 1);
    EXPECT_NEAR(tap->where.z, 9.5f, 1e-3f);
    EXPECT_FALSE(events().IsPointerOverGameObject(0));
    events().Click(0, {20, 20});  // past its edge
    EXPECT_EQ(tap->presses, 1);

    // UI in front of it takes the press first.
    ImageElement("Panel", nullptr, {0, 0}, {100, 100});
    events().Click(0, Centre());
    EXPECT_EQ(tap->presses, 1);
}
