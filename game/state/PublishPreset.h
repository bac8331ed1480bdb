#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetCodec.h"
#include "engine/assets/Template.h"
#include "game/state/CarsData.h"
#include "game/state/GuiData.h"
#include "game/state/MissionsData.h"
#include "game/state/PriceList.h"
#include "game/state/SceneInfo.h"

// One build of the game: the catalogues it offers, its maps and its start-up services.
// The catalogues are data assets named by resource path; an absent one reads as null.
class PublishPreset : public engine::Asset {
public:
    std::shared_ptr<GuiData> guiData;
    std::shared_ptr<CarsData> carsData;
    // May be absent.
    std::shared_ptr<PriceList> priceList;
    // When absent, the asset at resource path "MissionsData" is used.
    std::shared_ptr<MissionsData> missionsData;
    // The maps in menu order; entry 0 hosts the main menu.
    std::vector<SceneInfo> scenes;
    // Version text shown in the menu.
    std::string projectVersion = "0.5";
    std::string splash;  // picture
    // Service objects created at boot, in order; an empty slot is reported and skipped.
    std::vector<std::shared_ptr<engine::Template>> sdkTemplates;

    // Build and publishing settings the running game does not read.
    std::string projectName;
    std::string icon;
    std::string webTemplate;
    bool decompressionFallback = false;
    std::vector<std::string> includeDefines;
    std::vector<std::string> excludeDefines;
    std::string targetPlatform;
    float interstitialTimer = 180;  // seconds

    template <class V> void Fields(V& v) {
        v("guiData", guiData);
        v("carsData", carsData);
        v("priceList", priceList);
        v("missionsData", missionsData);
        v("scenes", scenes);
        v("projectVersion", projectVersion);
        v("splash", splash);
        v("sdkTemplates", sdkTemplates);
        v("projectName", projectName);
        v("icon", icon);
        v("webTemplate", webTemplate);
        v("decompressionFallback", decompressionFallback);
        v("includeDefines", includeDefines);
        v("excludeDefines", excludeDefines);
        v("targetPlatform", targetPlatform);
        v("interstitialTimer", interstitialTimer);
    }
};
