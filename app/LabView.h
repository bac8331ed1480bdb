#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Material;
class Rigidbody;
}

// What a crash-lab scene looks like on screen: static boxes are drawn grey, cars with a body of
// their own show it (each car in its own paint), cars without one get their collider boxes drawn;
// on request each car's nodes and beams are drawn as debug lines coloured by how far the node's
// rest position moved (green none, yellow 5 cm, red 15 cm and more). A sun, a camera framing the
// cars or the first car from a chosen side, and a screenshot at a chosen time.
class LabView : public engine::Behaviour {
    ENGINE_COMPONENT(LabView, engine::Behaviour)
public:
    // Registered fields.
    bool showNodes = false;
    // "wide" frames every car from above and behind; "close", "front", "side", "rear" and "above"
    // look at the first car from near by (from beside it, down over the bonnet; straight ahead; its
    // left side; its rear quarter; high over its front left onto the ground ahead). A scenario file
    // may name its own view.
    std::string cameraView = "wide";
    bool addSun = true;          // false when the scene brings its own light
    std::string screenshotPath;  // empty: no screenshot from here
    float screenshotAt = -1;     // game seconds; below 0: none

    bool captured() const { return captured_; }

    void Start() override;
    void LateUpdate() override;

private:
    void DressNewColliders();
    void PlaceCamera();
    void DrawNodes();
    engine::Routine Capture();

    bool captured_ = false;
    bool capturing_ = false;
    engine::Ref<engine::SceneObject> camera_;
    int dressedFrame_ = -1;
    std::vector<engine::Ref<engine::Rigidbody>> paintedBodies_;
    std::shared_ptr<engine::Material> paintByBody_[4];
    std::vector<engine::Ref<engine::SceneObject>> paintedCars_;
};
