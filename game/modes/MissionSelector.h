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

class MissionToSelect;

// The menu's mission list: one tile per mission with its best medal, the chosen mission's
// picture, goals and rewards per star, and Drive to pick a car for it.
class MissionSelector : public engine::Behaviour {
    ENGINE_COMPONENT(MissionSelector, engine::Behaviour)
public:
    static inline engine::Ref<MissionSelector> Instance;

    std::vector<engine::Ref<MissionToSelect>> missionsToSelect;  // one tile per mission
    std::shared_ptr<engine::Template> tileTemplate;
    engine::Ref<engine::RectTransform> missionContainer;  // scrolling content holding the tiles
    engine::Ref<engine::RectTransform> selector;          // highlight frame
    engine::Ref<engine::Text> selectorText;
    engine::Ref<engine::Image> img;                       // preview picture
    std::vector<engine::Ref<engine::Text>> notes;         // one per goal line
    std::vector<engine::Ref<engine::Text>> rewards;       // one per star
    std::vector<engine::Ref<engine::SceneObject>> xpTexts;  // "XP" beside each reward
    std::vector<engine::Ref<engine::Image>> missionMedals;  // one per star
    bool isReady = false;
    engine::Ref<engine::ScrollRect> scrollRect;

    // Height of one row of tiles and tiles per row.
    static constexpr float kRowHeight = 108;
    static constexpr int kTilesPerRow = 3;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    void SelectMission(MissionToSelect* tile);
    // Selects the tile of the session's mission and scrolls its row into view.
    void JumpScrollToCurrentMission();
    // The menu's Missions button, through the action gate: the main (or modes) popup gives way to
    // the mission list; the mode becomes Mission.
    void Open();
    void ButtonBack();
    void ButtonDrive();

    // Vertical scroll position that shows the row of mission `current` out of `count`.
    static float ScrollFor(int current, int count);
};
