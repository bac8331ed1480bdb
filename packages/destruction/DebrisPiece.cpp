/*
 * Moves a piece between two states, hanging on its parent and loose as a rigid body. BreakOff
 * records the parent, local placement and body state, then detaches the piece, pushes it and
 * starts the expiry timer. Reattach uses those records to reverse the steps, so it acts on a
 * broken piece and does nothing otherwise.
 */
#include "packages/destruction/DebrisPiece.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace destruction {

ENGINE_REGISTER(DebrisPiece) {
    t.Field("mass", &DebrisPiece::mass);
    t.Field("lifetime", &DebrisPiece::lifetime);
    t.Field("looseLayer", &DebrisPiece::looseLayer);
    t.Field("collidersOffWhileAttached", &DebrisPiece::collidersOffWhileAttached);
}

void DebrisPiece::Awake() {
    origLayer_ = gameObject()->layer;
    // A piece already marked broken keeps its colliders, as it has to touch the world.
    if (collidersOffWhileAttached && !isBroken) SetCollidersEnabled(false);
}

void DebrisPiece::SetCollidersEnabled(bool on) {
    for (engine::Collider* c : gameObject()->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(on);
}

void DebrisPiece::BreakOff(float force, float radius, float upwardsModifier) {
    engine::Transform* p = transform()->parent();
    BreakOff(p ? p->position() : transform()->position(), force, radius, upwardsModifier);
}

void DebrisPiece::BreakOff(const engine::Vector3& origin, float force, float radius, float upwardsModifier) {
    if (isBroken) return;
    isBroken = true;
    engine::Transform* t = transform();
    // The local values are relative to the parent, so they must be read before the piece is
    // detached.
    origParent = t->parent();
    origLocalPosition = t->localPosition();
    origLocalRotation = t->localRotation();
    origLocalScale = t->localScale();
    // Keeping the world placement makes the piece start falling from where it hung.
    t->SetParent(nullptr, true);
    if (looseLayer >= 0 && looseLayer < 32) {
        gameObject()->layer = looseLayer;
        for (engine::Collider* c : gameObject()->GetComponentsInChildren<engine::Collider>(true)) c->gameObject()->layer = looseLayer;
    }
    SetCollidersEnabled(true);
    auto* body = GetComponent<engine::Rigidbody>();
    if (!body) {
        body = gameObject()->AddComponent<engine::Rigidbody>();
        body->SetMass(mass > 0 ? mass : 1);
        addedBody_ = true;
    }
    // For a body the piece already had, Reattach needs this flag; a kinematic body would not react
    // to the push below.
    wasKinematic_ = body->isKinematic();
    body->SetIsKinematic(false);
    // With zero force the piece simply drops.
    if (force != 0) body->AddExplosionForce(force, origin, radius, upwardsModifier);
    if (lifetime > 0) expiry_ = StartRoutine(Expire());
}

engine::Routine DebrisPiece::Expire() {
    co_await engine::WaitForSeconds(lifetime);
    gameObject()->SetActive(false);
}

void DebrisPiece::Reattach() {
    if (!isBroken) return;
    // A timer still running would switch the repaired piece off later.
    StopRoutine(expiry_);
    engine::SceneObject* o = gameObject();
    o->SetActive(true);
    if (addedBody_) {
        // Removed at once rather than deferred, so the piece is no longer simulated when it goes
        // back under its parent.
        if (auto* body = GetComponent<engine::Rigidbody>()) engine::SceneObject::DestroyImmediate(body);
        addedBody_ = false;
    } else if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetIsKinematic(wasKinematic_);
    }
    engine::Transform* t = transform();
    // The parent comes first, because the stored local values have meaning only beneath it.
    t->SetParent(origParent.get(), false);
    t->SetLocalPositionAndRotation(origLocalPosition, origLocalRotation);
    t->SetLocalScale(origLocalScale);
    if (looseLayer >= 0 && looseLayer < 32) {
        o->layer = origLayer_;
        for (engine::Collider* c : o->GetComponentsInChildren<engine::Collider>(true)) c->gameObject()->layer = origLayer_;
    }
    if (collidersOffWhileAttached) SetCollidersEnabled(false);
    isBroken = false;
}

} // namespace destruction
