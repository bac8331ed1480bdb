#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
class CarToSelect;

// The garage screen beside its car list: the lock state of every entry, drive or lock button,
// back, and the showroom car's doors.
class GaragePopup : public engine::Behaviour {
    ENGINE_COMPONENT(GaragePopup, engine::Behaviour)
public:
    engine::Ref<engine::SceneObject> btnDrive;
    engine::Ref<engine::SceneObject> btnLock;
    engine::Ref<engine::SceneObject> popupLock;  // lock notice
    int curCar = 0;
    bool isInited = false;
    engine::Ref<CarToSelect> currentCar;
    bool doorsOn = false;
    engine::Ref<engine::SceneObject> doorsGo;  // shown while the doors are open

    // Width of one entry of the single garage row, and the row's extra room at its ends.
    static constexpr float kEntryWidth = 172;
    static constexpr float kRowPadding = 344;

    void Start() override;
    void OnEnable() override;

    // Lock displays, buttons, showroom car and selection frame of the session's car.
    void RefreshMe();
    void InitMe();
    void SetLock(int index);
    void UpdateBtns();
    void ButtonBack();
    void ButtonDrive();
    // Opens or shuts every openable part of the showroom car.
    void ButtonDoors();

    // The highest car at or below the current one that the player may drive becomes current.
    static void FindLastAvailableCar();
};
