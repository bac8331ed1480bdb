#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class ConfigurableJoint;
class Rigidbody;
class Transform;
struct Collision;
} // namespace engine
namespace traffic {
class TrafficVehicle;
}
namespace vehicle {
class VehicleController;
}
class Sparkles;
class TheSolver;
class OrangeContainer;

// One contact node of a car: a light rigid body with a collider, held to the car body by a
// configurable joint whose connected anchor is the node's rest position. The node's rest position
// moves when the beam solver corrects the node (the car's lasting damage), inside a box around
// its undamaged place. Positions called node-local are relative to the node container, which
// hangs kContainerDrop below the car body's origin, unrotated and unscaled.
class PostProcessJpint : public engine::Behaviour {
    ENGINE_COMPONENT(PostProcessJpint, engine::Behaviour)
public:
    // Drop of the node container below the car body's origin (metres along up).
    static constexpr float kContainerDrop = 0.36f;

    // An authored link from this node to a neighbour node; the beam bake turns each into a beam.
    struct Connection {
        engine::Ref<PostProcessJpint> neighbour;  // the other end
        float weight = 1;                         // copied into the beam, not used by the solver
        float spring = 1;                         // copied, not used
        bool isPushing = false;                   // copied, not used
        float coeff = 0.3f;                       // yield ratio, replaced by the settings at creation
        float pushCoeff = 0.3f;                   // copied, not used
        float pullCoeff = 0.3f;                   // copied, not used
        bool checkX = false;                      // axis-order checks of the beam
        bool checkY = false;
        bool checkZ = false;
        float minDistanceCoeff = 0.3f;            // rest length floor, replaced by the settings
        bool isDisabled = false;                  // the bake skips disabled links
        bool isTmp = false;                       // authoring marker

        template <class V> void Fields(V& v) {
            v("neighbour", neighbour);
            v("weight", weight);
            v("spring", spring);
            v("isPushing", isPushing);
            v("coeff", coeff);
            v("pushCoeff", pushCoeff);
            v("pullCoeff", pullCoeff);
            v("checkX", checkX);
            v("checkY", checkY);
            v("checkZ", checkZ);
            v("minDistanceCoeff", minDistanceCoeff);
            v("isDisabled", isDisabled);
            v("isTmp", isTmp);
        }
    };

    bool isDebug = false;                 // count contact starts in `col`
    engine::Vector3 initialPos{};         // node-local position at creation (undamaged)
    engine::Vector3 baseAnchorPos{};      // connected anchor at creation: centre of the box
    engine::Vector3 linearLimit{};        // box reach toward the container origin, set at creation
    std::vector<Connection> connections;  // authored links, input of the beam bake
    engine::Ref<engine::ConfigurableJoint> joint;
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<Sparkles> sparkles;       // the car body's effects hub
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<TheSolver> theSolver;
    engine::Ref<OrangeContainer> orangeContainer;
    engine::Ref<engine::SceneObject> sphereGizmo2D;  // screen marker of sphere editing
    engine::Ref<engine::SceneObject> sphereGizmos;   // 3D marker of sphere editing
    engine::Ref<vehicle::VehicleController> vehicleController;  // the car's controller
    engine::Ref<traffic::TrafficVehicle> vehicleComponent;  // set only on traffic cars
    int particlesSpawned = 0;             // damage particle thresholds passed so far
    float damageDelta = 0.2f;             // displacement per damage particle (m)
    engine::Vector3 localPosition{};      // node-local position, refreshed every physics step
    engine::Vector3 carVelocity{};        // car body velocity (m/s), refreshed every physics step
    int col = 0;                          // contact starts seen while isDebug
    bool allowParticles = false;          // a contact started since the last particle check
    int framesInStay = 0;                 // consecutive persisting-contact steps
    engine::Vector3 position{};           // world position, refreshed every physics step

    // The undamaged node-local position.
    const engine::Vector3& InitialPos() const { return initialPos; }
    // Re-anchors the node at its present position (the solver's call after every correction).
    void SetJointNoEnum(bool isLerp);
    // Re-anchors at the present position: at once, or (isLerp) by fixed step × 10 of the way.
    void SetJointNoEnum2(bool isLerp);
    // Clamps the joint's connected anchor into the node's box around baseAnchorPos.
    void ClampPosition();
    // Sphere-editing mode hook, subscribed to the manager's notification.
    void IsOn(bool on);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    // Grazing value G (degrees): 90 for a head-on contact with normal n, 0 when sliding along it.
    static float GrazingValue(const engine::Vector3& carVelocity, const engine::Vector3& normal);
    // Angle (degrees) between a and -n; 0 when the product of their squared lengths is below 1e-30.
    static float AngleToNormal(const engine::Vector3& a, const engine::Vector3& normal);

private:
    bool FarFromPlayer() const;
    engine::Rigidbody* CarBody() const;
    void FindSolverAndSkin();

    engine::ListenerId isOnListener_ = 0;
    bool subscribed_ = false;
};
