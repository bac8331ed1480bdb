#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Material;
class Renderer;
}
namespace traffic {
class TrafficVehicle;
}
class PostProcessJpint;

// A car window: it cracks when one of the contact nodes around it is pushed in a little and
// shatters, with a shower of glass and a sound, when one is pushed in further. The marks are the
// integer properties "_CrackedGlass" and "_BrokenGlass" of the car's own copy of the glass material.
class DetachableWindow : public engine::Behaviour {
    ENGINE_COMPONENT(DetachableWindow, engine::Behaviour)
public:
    std::vector<engine::Ref<PostProcessJpint>> mySpheres;  // nodes around the window
    std::vector<engine::Vector3> initialLocPoses;          // their node-local positions when created
    bool isCracked = false;
    bool isCrashed = false;
    float minCrackDistance = 0.1f;   // m of node travel that cracks the glass
    float minCrashDistance = 0.3f;   // m that shatters it
    int materialIndex = 0;           // slot of the glass material on the body renderer
    engine::Ref<engine::Renderer> myCar;         // the car body's renderer
    engine::Ref<engine::SceneObject> shatterEffect;  // glass shower, inactive until it shatters
    engine::Ref<traffic::TrafficVehicle> vehicleComponent;
    engine::Ref<engine::Renderer> _renderer;
    std::shared_ptr<engine::Material> current;
    std::shared_ptr<engine::Material> original;

    // The glass shows cracks (once; not after it shattered).
    void CrackMe();
    // The glass shatters: glass shower left behind where it happened, the car's glass sound. Once.
    void CrashMe();
    // Clears both marks on the car's glass copy.
    void Repair();
    // Makes the car's own glass copy and clears it.
    void InitMat();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    engine::Routine InitMatSoon();
};
