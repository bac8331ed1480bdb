#pragma once
#include <memory>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

class CarToSelect;
class CarColorSelector;
class GaragePopup;
class HideOnMenu;

// The car list of a screen (the garage, or the car choice opened in play): one entry per catalogue
// car, the selected car's picture, name and stats, its paint picker and its lock state. Choosing a
// car stores it as the current car at once; drive loads the play scene with it.
class CarSelector : public engine::Behaviour {
    ENGINE_COMPONENT(CarSelector, engine::Behaviour)
public:
    static inline engine::Ref<CarSelector> Instance;

    std::vector<engine::Ref<CarToSelect>> carsToSelect;  // catalogue order
    std::shared_ptr<engine::Template> entryTemplate;
    std::shared_ptr<engine::Template> dummyTemplate;
    engine::Ref<engine::RectTransform> carContainer;
    engine::Ref<engine::RectTransform> selector;
    engine::Ref<engine::Text> selectorText;
    engine::Ref<engine::Image> img;
    engine::Ref<engine::Text> desc;
    std::vector<engine::Ref<engine::Text>> titles;
    std::vector<engine::Ref<engine::Text>> infos;
    engine::Ref<CarColorSelector> colorSelector;
    std::vector<engine::Ref<engine::SceneObject>> colorGroup;  // hidden for cars that ignore paint
    engine::Ref<HideOnMenu> hideOnMenu;                         // wraps the in-play drive button
    engine::Ref<GaragePopup> garagePopup;                       // found on this object
    engine::Ref<engine::ScrollRect> scrollRect;
    bool isReady = false;
    bool ignoreInter = false;  // skip the interstitial gate before the next drive
    engine::Ref<engine::SceneObject> btnLock;
    engine::Ref<engine::SceneObject> lockedExp;
    engine::Ref<engine::Text> txtExp;
    engine::Ref<engine::Image> fillExp;

    // Height of one row of the three-column list.
    static constexpr float kRowHeight = 108;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Makes car `index` current (stored), shows its details, lock state and stored colour.
    void SelectCar(int index);
    void UpdateBtns(int index);
    void ButtonBack();
    void ButtonDrive();
    // Leaves for play through the interstitial gate (at once after a watched rewarded video).
    void DriveAction();
    void DriveActionAfterInter();
    void LoadPlaymode();

    // Car `index` is priced Level and the player's experience has not reached its price.
    static bool IsLocked(int index);
    // Progress toward car `index` from the previous Level car: (cur, need), cur at least 0.
    static void LockProgress(int index, float& cur, float& need);
    // "cur/need" and the bar fill of that progress.
    static void ShowProgress(int index, engine::Text* text, engine::Image* fill);
    // Three-column list height for `count` entries.
    static float GridHeight(int count);
};
