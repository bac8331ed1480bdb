#include "game/vehicle_parts/CarCustomizer.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "game/state/GameData.h"
#include "game/state/SessionData.h"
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
    const std::vector<engine::Collider*> colliders = gameObject()->GetComponentsInChildren<engine::Collider>(true);
    for (std::size_t i = 0; i < colliders.size(); ++i)
        for (std::size_t j = i + 1; j < colliders.size(); ++j) engine::Physics::IgnoreCollision(colliders[i], colliders[j]);
}

void CarCustomizer::Start() { RepaintMe(); }

bool CarCustomizer::IsTraffic() const { return GetComponentInParent<traffic::TrafficVehicle>(true) != nullptr; }

void CarCustomizer::RepaintMe() {
    if (ignoreColor) return;
    if (IsTraffic() && myCar) {
        PublicRandomizeColor();
        return;
    }
    SessionData* s = SessionData::Instance.get();
    Paint(s ? s->currentColor : 0);
}

void CarCustomizer::PublicRandomizeColor() {
    const int count = static_cast<int>(GameData::carColorInfos().size());
    if (count > 0) Paint(engine::Random::Range(0, count));
}

void CarCustomizer::RandomizeColor() {
    if (IsTraffic() && myCar) PublicRandomizeColor();
}

void CarCustomizer::Paint(int colorIndex) {
    const auto& colors = GameData::carColorInfos();
    if (colorIndex < 0 || colorIndex >= static_cast<int>(colors.size()) || !colors[static_cast<std::size_t>(colorIndex)]) {
        engine::Log::Warning("CarCustomizer: no colour ", colorIndex, " in the catalogue; the paint stays");
        return;
    }
    const engine::Color color = colors[static_cast<std::size_t>(colorIndex)]->color;
    // The car's own material copies: one car's paint never shows on another.
    if (engine::Renderer* body = myCar.get()) {
        const auto& mats = body->GetMaterials();
        if (bodyIndex >= 0 && bodyIndex < static_cast<int>(mats.size()) && mats[static_cast<std::size_t>(bodyIndex)])
            mats[static_cast<std::size_t>(bodyIndex)]->SetColor(color);
        return;
    }
    for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
        const auto shared = r->sharedMaterials();
        for (std::size_t slot = 0; slot < shared.size(); ++slot) {
            if (!shared[slot] || shared[slot]->name().rfind(paintMaterialName, 0) != 0) continue;
            const auto& own = r->GetMaterials();
            if (slot < own.size() && own[slot]) own[slot]->SetColor(color);
        }
    }
}
