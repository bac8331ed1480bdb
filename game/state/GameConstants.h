#pragma once
#include <array>
#include <string>

// Preference key names (each constant holds its own name) and the small tables the settings
// screens and other parts share. Composed keys append a plain decimal number, no separator.
struct GameConstants {
    static constexpr const char* Units = "Units";
    static constexpr const char* GearBox = "GearBox";
    static constexpr const char* ScaleRes = "ScaleRes";
    static constexpr const char* UIScale = "UIScale";
    static constexpr const char* Particles = "Particles";
    static constexpr const char* FPSOn = "FPSOn";
    static constexpr const char* EngineParticles = "EngineParticles";
    static constexpr const char* SessionCount = "SessionCount";
    static constexpr const char* RenderDist = "RenderDist";
    static constexpr const char* GForce = "GForce";
    static constexpr const char* Traffic = "Traffic";
    static constexpr const char* ControlType = "ControlType";
    static constexpr const char* FPSLimit = "FPSLimit";
    static constexpr const char* VolumeFx = "VolumeFx";
    static constexpr const char* GraphicQuality = "GraphicQuality";
    static constexpr const char* GraphicsQualityWasSetDependOnAvgFPS = "GraphicsQualityWasSetDependOnAvgFPS";
    static constexpr const char* TestIterations = "TestIterations";
    static constexpr const char* TestDelta = "TestDelta";
    static constexpr const char* TestCollMass = "TestCollMass";
    static constexpr const char* TestStayMass = "TestStayMass";
    static constexpr const char* TestMinDist = "TestMinDist";
    static constexpr const char* TestPushCoeff = "TestPushCoeff";
    static constexpr const char* FirstLaunch = "FirstLaunch";
    static constexpr const char* languageSaveFile = "languageSaveFile";
    static constexpr const char* TotalExp = "TotalExp";
    static constexpr const char* CurrentCar = "CurrentCar";
    static constexpr const char* CollectableBonus = "CollectableBonus";
    static constexpr const char* CollectedBonuses = "CollectedBonuses";
    static constexpr const char* MenuOpened = "MenuOpened";
    static constexpr const char* CarsOpened = "CarsOpened";
    static constexpr const char* CarsBroken = "CarsBroken";

    // Help popups: the map editor's own key, and the key of a popup set up with no other.
    static constexpr const char* EditorNeedHelp = "EditorNeedHelp";
    static constexpr const char* NeedHelp = "NeedHelp";

    // "Car<index>_Color": paint colour index chosen for that car.
    static std::string CarColorKey(int carIndex);
    // "Mission<index>_Stars": best star count of that mission, 0 to 3.
    static std::string MissionStarsKey(int missionIndex);
    // "CollectableBonus<number>": 1 once that collectable was picked up.
    static std::string CollectableBonusKey(int bonusNumber);

    // Units labels, by Units value.
    static constexpr std::array<const char*, 2> UnitsNames = {"KM/H", "M/H"};
    // Localization word keys of the gearbox label, by GearBox value.
    static constexpr std::array<const char*, 2> GearIDs = {"manual", "auto"};
    // Localization word keys of the quality label, by GraphicQuality value.
    static constexpr std::array<const char*, 4> QualityIDs = {"min", "middle", "max", "ultra"};
    // On foot, a car within this distance (metres) of the walker counts as near.
    static constexpr float carDetectionRadius = 5.0f;
    // Deployment key of the analytics service.
    static constexpr const char* AnalyticsKey = "5f0c2a8e-93d1-4b6f-a7e2-1c4d8b9e3f70";

    // The map scene with the long view: its render distance is tripled.
    static constexpr const char* LongViewMap = "Highlands";
    // The map editor's scene.
    static constexpr const char* EditorScene = "LE_ExampleEditor";
};
