/*
 * Rebuilds the readout on every update, so a change of car, unit or language shows without any
 * notification.
 */
#include "game/ui/SpeedLabel.h"

#include <cmath>
#include <string>

#include "engine/core/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "game/state/GameData.h"
#include "packages/localization/LocalizationTable.h"
#include "packages/vehicle/VehicleController.h"

ENGINE_REGISTER(SpeedLabel) {}

void SpeedLabel::Update() {
    engine::Text* text = GetComponent<engine::Text>();
    if (!text) return;
    const vehicle::VehicleController* car = vehicle::VehicleController::Active();
    const bool mph = GameData::Units() == 1;
    const std::string unit = localization::LocalizationTable::GetText(mph ? "unit_mph" : "unit_kmh");
    if (!car) {
        text->SetText("-- " + unit);
        return;
    }
    // Converts metres per second; rounding to the nearest whole number follows. At 27.78 m/s the
    // label reads 100 in km/h or 62 in mph.
    const float speed = car->Speed() * (mph ? 2.23694f : 3.6f);
    text->SetText(std::to_string(static_cast<int>(std::lround(speed))) + " " + unit);
}
