/*
 * Forwards the engine's callbacks to its Damage, which holds the state.
 */
#include "game/softbody/Damager.h"

#include "engine/core/TypeBuilder.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "game/softbody/AttachToCollider.h"

ENGINE_REGISTER(Damager) { t.Field("damage", &Damager::damage); }

void Damager::Start() {
    // Has to precede Initialize, which searches for meshes and handles from damager.
    if (!damage.damager) damage.damager = gameObject();
    damage.Initialize();
}

void Damager::Update() { damage.UpdateDamage(); }

void Damager::OnCollisionEnter(const engine::Collision& collision) { damage.OnCollision(collision); }
