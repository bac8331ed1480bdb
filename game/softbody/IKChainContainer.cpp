/*
 * Solves a car's IK chains in LateUpdate and leaves out those whose result would not change. Start
 * fills ikChains and sizes lastTargets_ to match; the two lists share their indices from then on,
 * so an entry must be added to or removed from both together.
 */
#include "game/softbody/IKChainContainer.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "game/softbody/TheSolver.h"
#include "packages/ik/FabrikChain.h"
#include "packages/traffic/TrafficVehicle.h"

ENGINE_REGISTER(IKChainContainer) {
    t.Field("ikChains", &IKChainContainer::ikChains);
    t.Field("vehicleComponent", &IKChainContainer::vehicleComponent);
}

void IKChainContainer::Start() {
    vehicleComponent = GetComponentInParent<traffic::TrafficVehicle>(true);
    solver_ = GetComponentInParent<TheSolver>(true);
    for (ik::FabrikChain* chain : gameObject()->GetComponentsInChildren<ik::FabrikChain>()) ikChains.emplace_back(chain);
    lastTargets_.assign(ikChains.size(), Pose{});
}

void IKChainContainer::LateUpdate() {
    if (const traffic::TrafficVehicle* v = vehicleComponent.get(); v && v->isPlayerFar) return;
    const TheSolver* solver = solver_.get();
    // Without a solver the skin counts as settling, so a resting target never causes a skip.
    const bool settling = !solver || solver->SkinSettling();
    for (std::size_t i = ikChains.size(); i-- > 0;) {
        ik::FabrikChain* chain = ikChains[i].get();
        if (!chain || !chain->isActiveAndEnabled()) {
            ikChains.erase(ikChains.begin() + static_cast<std::ptrdiff_t>(i));
            lastTargets_.erase(lastTargets_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Tested before the pose is stored: a chain that is not ready keeps known at false and is
        // solved once it is initialized.
        if (!chain->initialized()) continue;
        Pose& last = lastTargets_[i];
        if (const engine::Transform* t = chain->target.get()) {
            // A resting car's chains would land on the same pose again: skip them.
            const bool moved = !last.known || t->localPosition() != last.position || t->localRotation() != last.rotation;
            if (!settling && !moved) continue;
            // Stored while settling too, so the first settled frame compares with the latest
            // solve.
            last = {t->localPosition(), t->localRotation(), true};
        }
        chain->Solve();
    }
}
