/*
 * Gives a car its paint colour and stops its own colliders from hitting each other. Awake handles
 * the colliders; Start goes through RepaintMe, which chooses between a random and the session's
 * colour. Either way SetColor checks the index and tints the material from OwnPaint, which is made
 * once and kept in paint_.
 */
#include "game/vehicle_parts/CarCustomizer.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/state/GameData.h"
#include "game/state/SessionData.h"
#include "game/vehicle_parts/MaterialSlot.h"
#include "packages/traffic/TrafficVehicle.h"

ENGINE_REGISTER(CarCustomizer) {
    t.Field("ignoreColor", &CarCustomizer::ignoreColor);
    t.Field("respawnDelta", &CarCustomizer::respawnDelta);
    t.Field("myCar", &CarCustomizer::myCar);
    t.Field("bodyIndex", &CarCustomizer::bodyIndex);
    t.Method("RepaintMe", &CarCustomizer::RepaintMe);
    t.Method("PublicRandomizeColor", &CarCustomizer::PublicRandomizeColor);
}

void CarCustomizer::Awake() {
    // Inactive children are included, so parts switched on later are covered too. Each pair is
    // visited once: 4 colliders make 6 calls.
    const std::vector<engine::Collider*> colliders = gameObject()->GetComponentsInChildren<engine::Collider>(true);
    for (std::size_t i = 0; i < colliders.size(); ++i)
        for (std::size_t j = i + 1; j < colliders.size(); ++j) engine::Physics::IgnoreCollision(colliders[i], colliders[j]);
}

void CarCustomizer::Start() { RepaintMe(); }

bool CarCustomizer::IsTraffic() const { return GetComponentInParent<traffic::TrafficVehicle>(true) != nullptr; }

// The first successful call makes the copy and hands it to the panels; later calls return it at
// once. A failed attempt leaves paint_ null, so the next call tries again.
engine::Material* CarCustomizer::OwnPaint() {
    if (paint_) return paint_.get();
    engine::Renderer* body = myCar.get();
    if (!body) return nullptr;
    std::shared_ptr<engine::Material> original;
    paint_ = MaterialSlot::MakeOwnCopy(*body, bodyIndex, original);
    if (!paint_) return nullptr;
    // Every panel of this car drawing the template's paint takes the car's copy.
    for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
        // Edited as a local list and written back only if a slot changed, which leaves renderers
        // without this paint untouched.
        std::vector<std::shared_ptr<engine::Material>> list = r->sharedMaterials();
        bool changed = false;
        for (auto& m : list)
            if (m == original) m = paint_, changed = true;
        if (changed) r->SetSharedMaterials(std::move(list));
    }
    return paint_.get();
}

bool CarCustomizer::SetColor(int index) {
    const auto& colours = GameData::carColorInfos();
    // A catalogue entry may itself be null, so being in range is not enough. The check comes
    // before OwnPaint, so a bad index never creates a material copy.
    if (index < 0 || index >= static_cast<int>(colours.size()) || !colours[static_cast<std::size_t>(index)]) {
        engine::Log::Warning("CarCustomizer: paint colour ", index, " is not in the catalogue (", colours.size(),
                             " colours); ", gameObject()->name, " keeps its paint");
        return false;
    }
    engine::Material* paint = OwnPaint();
    if (!paint) {
        engine::Log::Warning("CarCustomizer: ", gameObject()->name, " has no paint in slot ", bodyIndex, " of its body renderer");
        return false;
    }
    paint->SetColor(colours[static_cast<std::size_t>(index)]->color);
    return true;
}

void CarCustomizer::RepaintMe() {
    if (ignoreColor) return;
    if (IsTraffic() && myCar) {
        PublicRandomizeColor();
        return;
    }
    // Without a session the car keeps the paint it has.
    if (const SessionData* session = SessionData::Instance.get()) SetColor(session->currentColor);
}

void CarCustomizer::PublicRandomizeColor() {
    // An empty catalogue leaves nothing to draw from. A draw that lands on a null entry is refused
    // by SetColor and the paint stays.
    const int count = static_cast<int>(GameData::carColorInfos().size());
    if (count > 0) SetColor(engine::Random::Range(0, count));
}

void CarCustomizer::RandomizeColor() {
    if (IsTraffic() && myCar) PublicRandomizeColor();
}
