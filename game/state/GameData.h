#pragma once
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetCodec.h"
#include "engine/assets/Template.h"
#include "engine/core/Event.h"
#include "game/state/CarColorInfo.h"
#include "game/state/CarInfo.h"
#include "game/state/CrashSounds.h"
#include "game/state/MissionsData.h"
#include "game/state/PriceList.h"
#include "game/state/Publisher.h"

// The model of everything the player can set and of the catalogues the game is built from.
// Settings are static properties backed by preference keys: `X()` reads the store every time
// (with the key table's default), `X(value)` stores at once and applies the setting to the
// running game. The catalogues are reached through one data asset at resource path "GameData",
// loaded on first use, that caches them. Main thread only.
class GameData : public engine::Asset {
public:
    static constexpr const char* kResourcePath = "GameData";

    // --- The data asset ---
    static inline std::shared_ptr<GameData> instance;
    std::vector<std::shared_ptr<CarColorInfo>> _carColorInfos;
    std::vector<CarInfo> _carInfos;
    std::vector<PriceList::Price> _prices;
    std::shared_ptr<::Publisher> publisher;
    std::shared_ptr<::CrashSounds> crashSounds;
    std::shared_ptr<MissionsData> _missionsData;
    // Mirror of EngineParticles, read every frame by the engine smoke; false until first written.
    static inline bool isEngineParticles = false;

    template <class V> void Fields(V& v) {
        v("publisher", publisher);
        v("crashSounds", crashSounds);
        v("_missionsData", _missionsData);
    }

    // --- Catalogue accessors ---
    // The data asset, loaded from "GameData" on first use; nullptr (logged) when there is none.
    static GameData* Instance();
    // The publishing preset holder, loaded from "Publisher" on first use; nullptr when missing.
    static std::shared_ptr<::Publisher> Publisher();
    // The preset's car list, read again on every call (empty, logged, when unreachable).
    static const std::vector<CarInfo>& carInfos();
    // The preset's price table, read again on every call; nullptr when the preset has none.
    static const std::vector<PriceList::Price>* prices();
    // Paint colours: every CarColorInfo under "CarColors" in path order, loaded once (again only
    // while the list is empty).
    static const std::vector<std::shared_ptr<CarColorInfo>>& carColorInfos();
    // The crash sounds, loaded from "CrashSounds" on first use.
    static std::shared_ptr<::CrashSounds> CrashSounds();
    // The preset's mission list, or once the asset at "MissionsData".
    static std::shared_ptr<MissionsData> missionsData();
    // The template of car `index` ("CarTemplates/<templateName>"); nullptr after logging
    // "WTF CAR INDEX" for an index outside the car list, or a message naming a missing template.
    static std::shared_ptr<engine::Template> LoadCarTemplate(int index);

    // --- Settings and counters ---
    static int SessionCount();
    static void SessionCount(int value);
    static int Particles();
    static void Particles(int value);
    // 1 = frame-rate counter shown.
    static int FPSOn();
    static void FPSOn(int value);
    static int EngineParticles();
    static void EngineParticles(int value);
    // 0 km/h, 1 mph; applied to the car kit's speed unit.
    static int Units();
    static void Units(int value);
    // 1 automatic, 0 manual; applied to the active vehicle.
    static int GearBox();
    static void GearBox(int value);
    // 2 tilt, 1 touch buttons, 0 steering wheel (the car kit's mobile controls); other values
    // leave the controls as they are.
    static int ControlType();
    static void ControlType(int value);
    // Frame-rate cap in steps of 30 frames per second.
    static int FPSLimit();
    static void FPSLimit(int value);
    // Effects volume 0..1; the mixers follow while the game runs (time scale above 0).
    static float VolumeFx();
    static void VolumeFx(float value);
    // Gravity in m/s²; the physics gravity becomes (0, -value, 0).
    static float GForce();
    static void GForce(float value);
    static int Traffic();
    static void Traffic(int value);
    static int CurrentCar();
    static void CurrentCar(int value);
    static float ScaleRes();
    static void ScaleRes(float value);
    // Render distance slider value, 0..1.
    static float RenderDist();
    static void RenderDist(float value);
    static float UIScale();
    static void UIScale(float value);
    // Quality level 0..3 ("min" .. "ultra"); default: the platform's present level.
    static int GraphicQuality();
    static void GraphicQuality(int value);
    static int MenuOpened();
    static void MenuOpened(int value);
    static int CarsOpened();
    static void CarsOpened(int value);
    static int CarsBroken();
    static void CarsBroken(int value);
    // Stored solver tuning values shown by the settings screen's test sliders.
    static int TestIterations();
    static void TestIterations(int value);
    static float TestDelta();
    static void TestDelta(float value);
    static int TestCollMass();
    static void TestCollMass(int value);
    static int TestStayMass();
    static void TestStayMass(int value);
    static float TestMinDist();
    static void TestMinDist(float value);
    static float TestPushCoeff();
    static void TestPushCoeff(float value);

    // --- Operations ---
    // Sets the active vehicle's transmission from GearBox (automatic when 1).
    static void ApplyGearBox();
    // Mixer level in dB for a slider value: (maxVolume + 80) × log10(clamp(value, 0.0001, 1)) × 0.25 + maxVolume.
    static float ValueToVolume(float value, float maxVolume);
    // Fades the mixers to the VolumeFx level over 0.5 s of real time.
    static void SetVolumeToMixers();
    // Fades the mixers to -80 dB over 0.5 s of real time.
    static void MuteSounds();
    // Far clipping distance in metres for a render distance value: val × 700 + 300, tripled on
    // the long-view map.
    static float CountRenderDist(float val);
    // Would apply a resolution scale; rendering keeps its resolution in this build.
    static void SetScaleRes(float value);
    // True when the platform reports any kind of internet reachability.
    static bool CheckInternetAvailability();
    // Asks for the rating popup (see rateRequested) when the internet is reachable.
    static void TryShowRate();

    // --- Where a setting reaches a component that may not exist ---
    // Raised after the write is stored; components that apply the setting listen while they live.
    static inline engine::Event<bool> fpsTextToggled;        // FPSOn: show (true) or hide the counter's text
    static inline engine::Event<> inputReselectRequested;    // ControlType: the input switcher re-selects
    static inline engine::Event<> renderDistanceChanged;     // RenderDist: the main camera recomputes its far plane
    static inline engine::Event<> postProcessingChanged;     // GraphicQuality: the main camera re-evaluates post-processing
    static inline engine::Event<float> uiScaleChanged;       // UIScale: the HUD scaler applies the value
    static inline engine::Event<> rateRequested;             // TryShowRate: the rating popup shows

    // Forgets the loaded data asset and its caches (content reloads, tests).
    static void Unload();

private:
    static void FadeMixers(float decibels);
    static void StorePositive(const char* key, float value);
};
