/*
 * Collects the damage of one car into lists of object names, and turns those lists into JSON or a
 * one-line count. Of walks the car's children for panels, lamps, windows and wheels, then looks
 * through the scene roots for panels that have left the car. It only reads the state the parts
 * hold at that moment, so it has to be called after the run it is meant to describe.
 */
#include "game/lab/PartsReport.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/vehicle_parts/DetachablePart.h"
#include "game/vehicle_parts/DetachableWheel.h"
#include "game/vehicle_parts/DetachableWindow.h"
#include "packages/vehicle/LightSource.h"

namespace {
void AddPanel(PartsReport& r, const DetachablePart& p) {
    if (p.swayed) r.swayed.push_back(p.gameObject()->name);
    if (p.detached) r.detached.push_back(p.gameObject()->name);
}
} // namespace

PartsReport PartsReport::Of(const engine::SceneObject& car) {
    PartsReport r;
    for (const DetachablePart* p : car.GetComponentsInChildren<DetachablePart>(true)) AddPanel(r, *p);
    // Torn-off panels fall at the scene root until they vanish back under the car.
    for (engine::SceneObject* root : engine::SceneObject::AllRoots()) {
        // The car is itself a root when it has no parent, and its panels were gathered above;
        // taking it again could list a panel twice.
        if (root == &car) continue;
        if (const auto* p = root->GetComponent<DetachablePart>()) {
            // The parent a panel had before it came off tells which car it belongs to. If that
            // parent is gone, the panel cannot be matched and is left out.
            const engine::Transform* from = p->origParent.get();
            if (from && (from == car.transform() || from->IsChildOf(*car.transform()))) AddPanel(r, *p);
        }
    }
    for (const vehicle::LightSource* l : car.GetComponentsInChildren<vehicle::LightSource>(true)) {
        if (l->isCracked) r.lightsCracked.push_back(l->gameObject()->name);
        if (l->isBroken) r.lightsBroken.push_back(l->gameObject()->name);
    }
    for (const DetachableWindow* w : car.GetComponentsInChildren<DetachableWindow>(true)) {
        // Shattered is tested first, so a window with both flags counts once. Lamps differ: one
        // with both flags is in both lists.
        if (w->isCrashed) r.windowsBroken.push_back(w->gameObject()->name);
        else if (w->isCracked) r.windowsCracked.push_back(w->gameObject()->name);
    }
    for (const DetachableWheel* w : car.GetComponentsInChildren<DetachableWheel>(true))
        if (w->detached) r.wheelsLost.push_back(w->gameObject()->name);
    for (auto* list : {&r.swayed, &r.detached, &r.lightsCracked, &r.lightsBroken, &r.windowsCracked, &r.windowsBroken, &r.wheelsLost})
        std::sort(list->begin(), list->end());
    return r;
}

nlohmann::json PartsReport::ToJson() const {
    return {{"swayed", swayed},
            {"detached", detached},
            {"lightsCracked", lightsCracked},
            {"lightsBroken", lightsBroken},
            {"windowsCracked", windowsCracked},
            {"windowsBroken", windowsBroken},
            {"wheelsLost", wheelsLost}};
}

std::string PartsReport::Summary() const {
    auto n = [](const std::vector<std::string>& v) { return std::to_string(v.size()); };
    return "swayed " + n(swayed) + ", detached " + n(detached) + ", lights " + n(lightsCracked) + "/" + n(lightsBroken) +
           ", windows " + n(windowsCracked) + "/" + n(windowsBroken) + ", wheels " + n(wheelsLost);
}
