#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class SpawnToSelect;
struct SceneInfo;

// The map screen: the spawn points of every map of the preset in one three-column grid. A choice
// names the map scene and the point that the next free ride starts from.
class SpawnSelector : public engine::Behaviour {
    ENGINE_COMPONENT(SpawnSelector, engine::Behaviour)
public:
    static inline engine::Ref<SpawnSelector> Instance;

    std::vector<engine::Ref<SpawnToSelect>> spawnsToSelect;
    std::shared_ptr<engine::Template> spawnEntryTemplate;
    engine::Ref<engine::RectTransform> spawnContainer;
    engine::Ref<engine::RectTransform> selector;
    engine::Ref<engine::Text> selectorText;
    engine::Ref<engine::Text> selectorCollected;
    engine::Ref<engine::Image> img;
    engine::Ref<engine::Text> desc;
    engine::Ref<engine::Text> txtCollected;

    static constexpr float kRowHeight = 108;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Counts of the collectables found per area, when the map has a collectables manager.
    void RefreshCollectables();
    void SelectSpawn(SpawnToSelect* entry);
    void ButtonBack();
    void ButtonDrive();
    void BackAction();
    void DriveAction();

    // The name of point `j` (within its map) of `map`: its own localized name when the map has
    // one for it, else the map's localized description (or the word "point") + " #" + (j + 1).
    static std::string PointName(const SceneInfo& map, int j);
};
