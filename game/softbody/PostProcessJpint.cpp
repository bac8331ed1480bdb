/*
 * Gathers what happens to one car node in contact and turns it into joint mass scales, effects,
 * solver wake-ups and a movable rest anchor. Awake records the undamaged place and derives the
 * anchor box from it, so everything later is measured against that moment. FixedUpdate caches the
 * car's velocity and the node's positions for other readers. The collision callbacks share
 * connectedMassScale, allowParticles and framesInStay: enter and stay set them, exit resets them.
 * Re-anchoring is called from outside after the node has been moved, and always ends in the box
 * clamp.
 */
#include "game/softbody/PostProcessJpint.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/softbody/OrangeContainer.h"
#include "game/softbody/SolverSettings.h"
#include "game/softbody/SpheresManager.h"
#include "game/softbody/TheSolver.h"
#include "game/vehicle_parts/ParticlesTmp.h"
#include "game/vehicle_parts/ScrapeSound.h"
#include "game/vehicle_parts/Sparkles.h"
#include "game/modes/StuntScoreCanvas.h"
#include "game/vehicles/ManekenToKill.h"
#include "packages/traffic/TrafficVehicle.h"
#include "packages/vehicle/VehicleController.h"

using engine::Vector3;

ENGINE_REGISTER(PostProcessJpint) {
    t.Field("isDebug", &PostProcessJpint::isDebug);
    t.Field("initialPos", &PostProcessJpint::initialPos);
    t.Field("baseAnchorPos", &PostProcessJpint::baseAnchorPos);
    t.Field("linearLimit", &PostProcessJpint::linearLimit);
    t.Field("connections", &PostProcessJpint::connections);
    t.Field("joint", &PostProcessJpint::joint);
    t.Field("rb", &PostProcessJpint::rb);
    t.Field("sparkles", &PostProcessJpint::sparkles);
    t.Field("myTransform", &PostProcessJpint::myTransform);
    t.Field("theSolver", &PostProcessJpint::theSolver);
    t.Field("orangeContainer", &PostProcessJpint::orangeContainer);
    t.Field("sphereGizmo2D", &PostProcessJpint::sphereGizmo2D);
    t.Field("sphereGizmos", &PostProcessJpint::sphereGizmos);
    t.Field("vehicleController", &PostProcessJpint::vehicleController);
    t.Field("vehicleComponent", &PostProcessJpint::vehicleComponent);
    t.Field("particlesSpawned", &PostProcessJpint::particlesSpawned);
    t.Field("damageDelta", &PostProcessJpint::damageDelta);
    t.Field("localPosition", &PostProcessJpint::localPosition);
    t.Field("carVelocity", &PostProcessJpint::carVelocity);
    t.Field("col", &PostProcessJpint::col);
    t.Field("allowParticles", &PostProcessJpint::allowParticles);
    t.Field("framesInStay", &PostProcessJpint::framesInStay);
    t.Field("position", &PostProcessJpint::position);
}

namespace {
// Subtracting this turns a container-frame position into a car-body-frame anchor: a node-local y
// of 0.5 becomes 0.14.
const Vector3 kDrop = Vector3::up() * PostProcessJpint::kContainerDrop;
} // namespace

// Neither vector has to be unit length, as the dot product is divided by both lengths. Velocity
// (0,0,10) against normal (0,0,-1) gives 0, and sliding along the surface gives 90. A zero
// velocity or zero normal also gives 0, so callers see it as head-on.
float PostProcessJpint::AngleToNormal(const Vector3& a, const Vector3& normal) {
    const Vector3 b = normal * -1.0f;
    const float lengths = a.sqrMagnitude() * b.sqrMagnitude();
    if (lengths < 1e-30f) return 0;
    // Rounding can push the cosine slightly past 1, for which acos would return NaN.
    const float cosine = engine::Mathf::Clamp(Vector3::Dot(a, b) / std::sqrt(lengths), -1.0f, 1.0f);
    return std::acos(cosine) * engine::Mathf::Rad2Deg;
}

// Folds the angle around 90, so a velocity 80 degrees off head-on and one at 100 degrees, already
// leaving the surface, both give 10. Zero input gives 90 and therefore never counts as grazing.
float PostProcessJpint::GrazingValue(const Vector3& velocity, const Vector3& normal) {
    return std::min(std::fabs(90.0f - AngleToNormal(velocity, normal)), 90.0f);
}

// Without a TrafficVehicle above it a node is never far, so its contacts are always handled.
bool PostProcessJpint::FarFromPlayer() const { return vehicleComponent && vehicleComponent->isPlayerFar; }

// The joint's connected body wins, even when it is null. Without a joint the search begins at the
// parent, because beginning at the node could return the node's own rigid body.
engine::Rigidbody* PostProcessJpint::CarBody() const {
    if (engine::ConfigurableJoint* j = joint.get()) return j->connectedBody.get();
    engine::Transform* container = transform()->parent();
    return container ? container->gameObject()->GetComponentInParent<engine::Rigidbody>(true) : nullptr;
}

void PostProcessJpint::FindSolverAndSkin() {
    theSolver = GetComponentInParent<TheSolver>(true);
    orangeContainer = GetComponentInParent<OrangeContainer>(true);
}

// Must run while the node still stands at its undamaged place, since initialPos, the anchor and
// the box all come from the local position read here.
void PostProcessJpint::Awake() {
    const SolverSettings& settings = SolverSettings::InstanceOrDefaults();
    const Vector3 local = transform()->localPosition();

    joint = GetComponent<engine::ConfigurableJoint>();
    engine::ConfigurableJoint* j = joint.get();
    engine::Rigidbody* body = j ? j->connectedBody.get() : nullptr;
    // Stays null without a joint or connected body, so each later use checks it.
    sparkles = body ? body->gameObject()->GetComponent<Sparkles>() : nullptr;

    baseAnchorPos = local - kDrop;
    initialPos = local;
    if (j) {
        // The rest position is ours to move; the joint must never recompute it.
        j->autoConfigureConnectedAnchor = false;
        j->connectedAnchor = baseAnchorPos;
        // 1 is the neutral scale, to which OnCollisionExit returns after a contact.
        j->connectedMassScale = 1;
    }

    // Authoring markers are hidden in play.
    for (engine::MeshRenderer* marker : gameObject()->GetComponentsInChildren<engine::MeshRenderer>()) marker->SetEnabled(false);

    rb = GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* r = rb.get()) {
        r->SetDrag(0.05f);
        r->SetAngularDrag(0.05f);
        r->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        r->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
    }

    // The box reaches toward the container origin by half the offset; y gets 0.1 more, at most 0.5.
    linearLimit = initialPos * -0.5f;
    // An initial position of (0.8, 0.4, -1.6) gives (-0.4, -0.2, 0.8), and y then becomes -0.1. A
    // y of 0.45 stops at 0.5, and one already at 0.5 or more is left as it is.
    if (linearLimit.y < 0.5f) linearLimit.y = std::min(linearLimit.y + 0.1f, 0.5f);

    if (j) j->enablePreprocessing = false;
    if (body) {
        body->SetDrag(0.1f);
        body->SetAngularDrag(0.1f);
    }

    vehicleComponent = GetComponentInParent<traffic::TrafficVehicle>(true);
    // Traffic cars get no scrape sound. The clip comes from the effects hub, so sparkles has to be
    // resolved before this point.
    if (!vehicleComponent) {
        auto* scrape = gameObject()->AddComponent<BumpAndScrape::ScrapeSound>();
        if (Sparkles* s = sparkles.get()) scrape->Clip = s->scrapeSound;
        scrape->ClipVolume = 1;
    }

    if (engine::Rigidbody* r = rb.get()) {
        r->SetUseGravity(false);
        r->SetSolverIterations(settings.iterations);
    }

    myTransform = transform();
    // Seeds the cached positions so that readers before the first physics step do not see zeros.
    // carVelocity has no such seed and stays zero until then.
    localPosition = local;
    position = transform()->position();
}

void PostProcessJpint::Start() {
    vehicleController = GetComponentInParent<vehicle::VehicleController>(true);
    // The node's readings cannot change while its car sleeps parked.
    if (vehicle::VehicleController* car = vehicleController.get()) car->PauseWhileParked(this);
    if (SpheresManager* manager = SpheresManager::Instance.get()) {
        // The listener holds a Ref and checks it at each call, because a captured raw pointer
        // could outlive the node.
        engine::Ref<PostProcessJpint> self(this);
        isOnListener_ = manager->IsOn.AddListener([self](bool on) {
            if (PostProcessJpint* node = self.get()) node->IsOn(on);
        });
        subscribed_ = true;
    }
    FindSolverAndSkin();
}

void PostProcessJpint::OnDestroy() {
    // The flag, not the listener id, tells whether there is anything to remove: a node that found
    // no manager in Start never subscribed.
    if (!subscribed_) return;
    if (SpheresManager* manager = SpheresManager::Instance.get()) manager->IsOn.RemoveListener(isOnListener_);
    subscribed_ = false;
}

// The node's markers (3D and on screen) come with the sphere-editing screen.
void PostProcessJpint::IsOn(bool) {}

void PostProcessJpint::FixedUpdate() {
    // Without a car body the last known velocity is kept.
    if (engine::Rigidbody* body = CarBody()) carVelocity = body->velocity();
    localPosition = transform()->localPosition();
    position = transform()->position();
}

void PostProcessJpint::SetJointNoEnum(bool isLerp) { SetJointNoEnum2(isLerp); }

void PostProcessJpint::SetJointNoEnum2(bool isLerp) {
    engine::ConfigurableJoint* j = joint.get();
    if (!j) return;
    const Vector3 target = transform()->localPosition() - kDrop;
    if (isLerp) {
        // With a fixed step of 0.02 s, t is 0.2, so an anchor at 0.10 with its target at 0.20
        // moves to 0.12. Steps of 0.1 s or longer reach the target at once.
        const float t = engine::Mathf::Clamp01(engine::Time::fixedDeltaTime() * 10.0f);
        j->connectedAnchor = j->connectedAnchor + (target - j->connectedAnchor) * t;
    } else {
        j->connectedAnchor = target;
    }
    // Both branches can leave the box, so the clamp has to come last.
    ClampPosition();
}

// Each axis allows 0.1 of slack on both sides, plus the limit on the side its sign points to. A
// base of 0.8 with limit -0.4 allows 0.3 to 0.9; a base of 0.14 with limit 0.5 allows 0.04 to
// 0.64.
void PostProcessJpint::ClampPosition() {
    engine::ConfigurableJoint* j = joint.get();
    if (!j) return;
    for (int a = 0; a < 3; ++a) {
        const float b = baseAnchorPos[a];
        const float l = linearLimit[a];
        const float lower = b - 0.1f + std::min(l, 0.0f);
        const float upper = b + 0.1f + std::max(l, 0.0f);
        j->connectedAnchor[a] = engine::Mathf::Clamp(j->connectedAnchor[a], lower, upper);
    }
}

void PostProcessJpint::OnCollisionEnter(const engine::Collision& collision) {
    engine::ConfigurableJoint* j = joint.get();
    if (!j || FarFromPlayer()) return;
    const SolverSettings& settings = SolverSettings::InstanceOrDefaults();
    engine::Rigidbody* body = CarBody();
    const Vector3 velocity = body ? body->velocity() : Vector3::zero();
    // Only the first contact's normal counts. With no contacts the zero normal reads as head-on,
    // so none of the angle rules below applies.
    const Vector3 normal = collision.contacts.empty() ? Vector3::zero() : collision.contacts.front().normal;

    const float grazing = GrazingValue(velocity, normal);
    if (isDebug) ++col;

    // Each rule replaces the scale set before it; the last one reached stands.
    j->connectedMassScale = settings.collisionMass;
    // Below 15 means within 15 degrees of sliding along the surface. If try1 and try2 are both on,
    // 15 replaces 100.
    if (settings.try1 && grazing < 15) j->connectedMassScale = 100;
    if (settings.try2 && grazing < 15) j->connectedMassScale = 15;
    // Uses the velocity cached in FixedUpdate, not the one just read from the body. It covers
    // anything more than 15 degrees off head-on, so it also replaces the grazing results above.
    if (settings.try3 && AngleToNormal(carVelocity, normal) > 15) j->connectedMassScale = 50;

    allowParticles = true;
    if (Sparkles* s = sparkles.get()) {
        s->OnCollEnter(collision);
        s->CallBump(collision);
        s->AddNodeImpulse(collision, true);
    }

    engine::SceneObject* other = collision.gameObject.get();
    if (other) {
        if (PostProcessJpint* otherNode = other->GetComponent<PostProcessJpint>()) {
            // A node of another car: dent it by this car's velocity ÷ 100 along this car's direction
            // of travel (turned into the other car body's frame, where its anchor lives); its own
            // solver clamps it at its next re-anchoring.
            j->connectedMassScale = 50;
            // At 20 m/s the other node's anchor shifts by 0.2.
            if (engine::ConfigurableJoint* otherJoint = otherNode->joint.get()) {
                Vector3 dent = velocity / 100.0f;
                if (engine::Rigidbody* otherBody = otherJoint->connectedBody.get())
                    dent = otherBody->transform()->InverseTransformDirection(dent);
                otherJoint->connectedAnchor = otherJoint->connectedAnchor + dent;
            }
        }
        if (ManekenToKill* dummy = other->GetComponentInParent<ManekenToKill>(true)) {
            j->connectedMassScale = 1500;
            dummy->PushMe(velocity * 1.2f);
        }
    }

    // The skin's container can be added after this node's Start, so missing references are looked
    // up again at a contact. Setting both timers then wakes the solver and the skin.
    if (!theSolver || !orangeContainer) FindSolverAndSkin();
    if (TheSolver* solver = theSolver.get()) solver->activeTimer = 1;
    if (OrangeContainer* skin = orangeContainer.get()) skin->activeTimer = 1;
}

void PostProcessJpint::OnCollisionStay(const engine::Collision& collision) {
    engine::ConfigurableJoint* j = joint.get();
    if (FarFromPlayer() || !j) return;
    const SolverSettings& settings = SolverSettings::InstanceOrDefaults();

    // Replaces the scale chosen in OnCollisionEnter, which therefore lasts only until the first
    // stay call.
    j->connectedMassScale = settings.stayMass;
    ++framesInStay;
    // The first ten calls keep the full stayMass, and from the eleventh it is capped at 50. The
    // rules below run after the cap, so a dummy still gets 500.
    if (framesInStay > 10 && j->connectedMassScale > 50) j->connectedMassScale = 50;
    if (Sparkles* s = sparkles.get()) {
        s->OnCollStay(collision);
        s->AddNodeImpulse(collision, false);
    }

    if (engine::SceneObject* other = collision.gameObject.get()) {
        if (other->GetComponent<PostProcessJpint>()) j->connectedMassScale = 50;
        if (other->GetComponentInParent<ManekenToKill>(true)) j->connectedMassScale = 500;
    }
    // A persisting contact does not wake the solver.
    if (!theSolver) theSolver = GetComponentInParent<TheSolver>(true);

    // Comes last, so an oblique contact ends at 15 even against another car's node or a dummy.
    if (settings.try3) {
        const Vector3 normal = collision.contacts.empty() ? Vector3::zero() : collision.contacts.front().normal;
        if (AngleToNormal(carVelocity, normal) > 15) j->connectedMassScale = 15;
    }
    if (StuntScoreCanvas* score = StuntScoreCanvas::Instance.get()) score->GetCrash(0, vehicleController.get());
}

void PostProcessJpint::OnCollisionExit(const engine::Collision&) {
    engine::ConfigurableJoint* j = joint.get();
    if (!j || FarFromPlayer()) return;
    j->connectedMassScale = 1;
    allowParticles = false;
    // Gives the next contact its ten uncapped calls again.
    framesInStay = 0;
    if (Sparkles* s = sparkles.get()) s->OnCollExit();
}

// Thresholds lie at multiples of damageDelta, and at most one is passed per frame. With 0.2, a
// jump to 0.7 passes 0.2, 0.4 and 0.6 over three frames. The count never drops, so a node moving
// back and out again does not repeat a threshold.
void PostProcessJpint::Update() {
    if (FarFromPlayer()) return;
    const int k = particlesSpawned + 1;
    const Vector3 displacement = transform()->localPosition() - initialPos;
    if (displacement.magnitude() <= damageDelta * static_cast<float>(k)) return;
    if (allowParticles) {
        ParticlesTmp* holder = ParticlesTmp::Instance.get();
        if (holder && holder->particleTemplate) {
            engine::SceneObject::Instantiate(*holder->particleTemplate, transform()->position() + Vector3::up() * 0.1f,
                                             engine::Quaternion::LookRotation(displacement));
        }
    }
    // The threshold is used up even if nothing was spawned, and another burst needs a new contact
    // start.
    allowParticles = false;
    particlesSpawned = k;
}
