/*
 * Tracks hit points and turns their loss into destruction, and a full repair back into the intact
 * object. Both ApplyDamage forms lead into Take, which lowers the points and calls DestroyMe at
 * zero. DestroyMe records the pieces it breaks off and the copy it spawns, and RepairDamage uses
 * those records to undo both.
 */
#include "packages/destruction/Destructible.h"

#include <algorithm>
#include <vector>

#include "engine/assets/AssetCodec.h"
#include "engine/assets/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "packages/destruction/DebrisPiece.h"

namespace destruction {

ENGINE_REGISTER(Destructible) {
    t.Field("totalHitPoints", &Destructible::totalHitPoints);
    t.Field("currentHitPoints", &Destructible::currentHitPoints);
    t.Field("deactivateOnDestroy", &Destructible::deactivateOnDestroy);
    t.Field("isTerrainTree", &Destructible::isTerrainTree);
    t.Field("destroyedPrefab", &Destructible::destroyedPrefab);
    t.Field("debrisForce", &Destructible::debrisForce);
}

void Destructible::Awake() {
    // The total must be positive before the clamp below, which needs an upper bound no smaller
    // than zero.
    if (totalHitPoints <= 0) totalHitPoints = 1;
    currentHitPoints = std::clamp(currentHitPoints, 0.0f, totalHitPoints);
}

// The blast's radius and upward modifier stay zero here.
void Destructible::ApplyDamage(float amount) {
    ExplosiveDamage blast;
    blast.damageAmount = amount;
    blast.blastForce = debrisForce;
    blast.position = transform()->position();
    Take(amount, blast);
}

void Destructible::ApplyDamage(const ExplosiveDamage& damage) { Take(damage.damageAmount, damage); }

void Destructible::Take(float amount, const ExplosiveDamage& blast) {
    // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
    if (isDestroyed || !(amount > 0)) return;
    currentHitPoints = std::max(0.0f, currentHitPoints - amount);
    onDamaged.Invoke(currentHitPoints);
    // The points are read again after the event, so a listener that repairs the object can still
    // avert destruction.
    if (currentHitPoints <= 0) DestroyMe(blast);
}

void Destructible::DestroyMe(const ExplosiveDamage& blast) {
    isDestroyed = true;
    // Collected first: breaking a piece off takes it out of this object's tree.
    std::vector<DebrisPiece*> pieces = gameObject()->GetComponentsInChildren<DebrisPiece>(true);
    for (DebrisPiece* p : pieces) {
        // Pieces already loose are not recorded, so a repair of this object leaves them alone.
        if (p->isBroken) continue;
        p->BreakOff(blast.position, blast.blastForce, blast.radius, blast.upwardsModifier);
        brokenPieces_.push_back(p);
    }
    if (destroyedPrefab) {
        engine::Transform* t = transform();
        destroyedCopy = engine::SceneObject::Instantiate(*destroyedPrefab, t->position(), t->rotation(), t->parent());
    }
    onDestroyed.Invoke();
    // Switching off comes last: the pieces have left this tree and the copy hangs under the
    // parent, so both stay visible.
    if (deactivateOnDestroy) gameObject()->SetActive(false);
}

void Destructible::RepairDamage(float amount) {
    if (!(amount > 0)) return;
    currentHitPoints = std::min(totalHitPoints, currentHitPoints + amount);
    // Partial repairs add up while the object stays destroyed. With a total of 50, giving back 30
    // changes nothing visible; another 20 reaches 50 and restores it.
    if (!isDestroyed || currentHitPoints < totalHitPoints) return;
    isDestroyed = false;
    gameObject()->SetActive(true);
    if (engine::SceneObject* copy = destroyedCopy.get()) engine::SceneObject::Destroy(copy);
    destroyedCopy = nullptr;
    for (const engine::Ref<DebrisPiece>& p : brokenPieces_)
        if (DebrisPiece* piece = p.get()) piece->Reattach();
    brokenPieces_.clear();
}

} // namespace destruction
