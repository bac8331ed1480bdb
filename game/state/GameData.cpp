/*
 * Gives the game one access point to its data asset, the catalogues behind it and the stored
 * settings. Catalogue reads mostly go from Instance() and Publisher() to the preset, and end in an
 * empty list, a null or a direct resource load when a link is absent. A setting's getter reads the
 * store with a default; its setter writes the store and, where something else depends on the
 * value, passes it to the car kit, the engine, the session or an event. Some setters must store
 * first, because the function they call next reads the value back.
 */
#include "game/state/GameData.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/platform/QualitySettings.h"
#include "engine/tween/Tweener.h"
#include "game/state/CatalogueLoader.h"
#include "game/state/GameConstants.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "packages/carkit/CarKitSettings.h"
#include "packages/vehicle/VehicleController.h"

namespace {
// Nothing reads this constant; it exists so that the registration runs during static
// initialisation.
[[maybe_unused]] const bool g_loader = RegisterCatalogueLoader<GameData>();

// Floor for settings that must stay above zero. StorePositive writes it in place of 0 or less, and
// ValueToVolume clamps to it so that log10 stays finite.
constexpr float kSmallestPositive = 0.0001f;
// ValueToVolume reaches the same level at its floor, so a volume setting of 0 is as quiet as
// MuteSounds.
constexpr float kMuteDb = -80.0f;
constexpr float kMixerFadeSeconds = 0.5f;

// Empty lists with static lifetime, so the accessors can return a reference even when there is no
// data asset.
const std::vector<CarInfo> kNoCars;
const std::vector<std::shared_ptr<CarColorInfo>> kNoColors;

// The preset, or nullptr with one error per run naming what is missing.
PublishPreset* Preset() {
    static bool warned = false;
    auto pub = GameData::Publisher();
    if (pub && pub->preset) return pub->preset.get();
    if (!warned) {
        engine::Log::Error("GameData: ", pub ? "the publisher has no preset" : "no publisher at \"Publisher\"", "; the catalogues are empty");
        warned = true;
    }
    return nullptr;
}

// Fades one exposed mixer parameter to `decibels` on real time, replacing a fade still running on it.
void FadeParameter(const std::shared_ptr<engine::AudioMixer>& mixer, const std::string& parameter, float decibels) {
    float present = 0;
    // The read serves as an existence test; the value itself is not used.
    if (!mixer->GetFloat(parameter, present)) {
        engine::Log::Warning("GameData: mixer \"", mixer->name(), "\" has no exposed parameter \"", parameter, "\"");
        return;
    }
    // Without a running engine the value is set at once instead of being faded.
    if (!engine::Engine::HasCurrent()) {
        mixer->SetFloat(parameter, decibels);
        return;
    }
    // The mixer's address is part of the id, so a fade on one mixer does not cancel a fade of an
    // equally named parameter on another.
    const std::string id =
        "GameData.mixer@" + std::to_string(reinterpret_cast<std::uintptr_t>(mixer.get())) + "/" + parameter;
    // The old fade has to go first, or two fades would write the same parameter in turn.
    engine::Tweener::Kill(id);
    // The callbacks hold the mixer weakly, so a running fade does not keep it alive, and they lock
    // it on each call.
    std::weak_ptr<engine::AudioMixer> weak = mixer;
    // The fade ignores the time scale, which matters for muting: a pause sets the scale to 0, and
    // a fade on game time would stand still.
    engine::Tweener::Float(
        [weak, parameter] {
            float v = kMuteDb;
            if (auto m = weak.lock()) m->GetFloat(parameter, v);
            return v;
        },
        [weak, parameter](float v) {
            if (auto m = weak.lock()) m->SetFloat(parameter, v);
        },
        decibels, kMixerFadeSeconds)
        .SetUpdate(true)
        .SetEase(engine::Ease::Linear)
        .SetId(id);
}
} // namespace

// --- Catalogue accessors ---

GameData* GameData::Instance() {
    static bool warned = false;
    if (!instance) {
        // A failed load leaves the instance empty, so each later call tries again, while the error
        // is logged just once.
        instance = engine::Resources::TryLoad<GameData>(kResourcePath);
        if (!instance && !warned) {
            engine::Log::Error("GameData: no data asset at \"", kResourcePath, "\"");
            warned = true;
        }
    }
    return instance.get();
}

std::shared_ptr<Publisher> GameData::Publisher() {
    GameData* gd = Instance();
    // The leading :: is needed because inside the class the name Publisher means this method, not
    // the type.
    if (!gd) return engine::Resources::Load<::Publisher>("Publisher");
    if (!gd->publisher) gd->publisher = engine::Resources::Load<::Publisher>("Publisher");
    return gd->publisher;
}

const std::vector<CarInfo>& GameData::carInfos() {
    GameData* gd = Instance();
    if (!gd) return kNoCars;
    PublishPreset* preset = Preset();
    // The member list is overwritten on each call. Callers may use the returned list, but should
    // not keep references to its elements across another call.
    if (preset && preset->carsData) gd->_carInfos = preset->carsData->carInfos;
    else gd->_carInfos.clear();
    return gd->_carInfos;
}

const std::vector<PriceList::Price>* GameData::prices() {
    GameData* gd = Instance();
    PublishPreset* preset = Preset();
    if (!gd || !preset || !preset->priceList) return nullptr;
    // Copied again on each call, like the car list. The returned pointer addresses a member, so it
    // stays the same until the data asset goes, but the elements behind it are rewritten.
    gd->_prices = preset->priceList->prices;
    return &gd->_prices;
}

const std::vector<std::shared_ptr<CarColorInfo>>& GameData::carColorInfos() {
    GameData* gd = Instance();
    if (!gd) return kNoColors;
    // Cached once something is found; an empty result is looked up again on the next call.
    if (gd->_carColorInfos.empty()) gd->_carColorInfos = engine::Resources::LoadAll<CarColorInfo>("CarColors");
    return gd->_carColorInfos;
}

std::shared_ptr<CrashSounds> GameData::CrashSounds() {
    GameData* gd = Instance();
    if (!gd) return engine::Resources::Load<::CrashSounds>("CrashSounds");
    if (!gd->crashSounds) gd->crashSounds = engine::Resources::Load<::CrashSounds>("CrashSounds");
    return gd->crashSounds;
}

std::shared_ptr<MissionsData> GameData::missionsData() {
    PublishPreset* preset = Preset();
    // The preset's missions come first, without being cached here; the shared resource is the
    // fallback for a preset that has none.
    if (preset && preset->missionsData) return preset->missionsData;
    GameData* gd = Instance();
    if (!gd) return engine::Resources::Load<MissionsData>("MissionsData");
    if (!gd->_missionsData) gd->_missionsData = engine::Resources::Load<MissionsData>("MissionsData");
    return gd->_missionsData;
}

std::shared_ptr<engine::Template> GameData::LoadCarTemplate(int index) {
    const std::vector<CarInfo>& cars = carInfos();
    // The index may come from a stored setting, so it is checked against the present list. Callers
    // must expect null, both here and when the template is absent.
    if (index < 0 || index >= static_cast<int>(cars.size())) {
        engine::Log::Error("WTF CAR INDEX");
        return nullptr;
    }
    const CarInfo& car = cars[static_cast<std::size_t>(index)];
    const std::string path = "CarTemplates/" + car.templateName;
    auto t = engine::Resources::TryLoad<engine::Template>(path);
    if (!t)
        engine::Log::Error("GameData: car ", index, " (\"", car.descriptionName, "\") has no template at \"", path,
                           "\"; the car builder writes the car templates");
    return t;
}

// --- Settings and counters ---

void GameData::StorePositive(const char* key, float value) { PrefsSaver::SetFloat(key, value > 0 ? value : kSmallestPositive); }

int GameData::SessionCount() { return PrefsSaver::GetInt(GameConstants::SessionCount, 0); }
void GameData::SessionCount(int value) { PrefsSaver::SetInt(GameConstants::SessionCount, value); }

int GameData::Particles() { return PrefsSaver::GetInt(GameConstants::Particles, 1); }
void GameData::Particles(int value) { PrefsSaver::SetInt(GameConstants::Particles, value); }

int GameData::FPSOn() { return PrefsSaver::GetInt(GameConstants::FPSOn, 0); }
void GameData::FPSOn(int value) {
    PrefsSaver::SetInt(GameConstants::FPSOn, value);
    // FPSCounter listens to this event and shows or hides its label; only the value 1 counts as
    // on.
    fpsTextToggled.Invoke(value == 1);
}

int GameData::EngineParticles() { return PrefsSaver::GetInt(GameConstants::EngineParticles, 1); }
void GameData::EngineParticles(int value) {
    PrefsSaver::SetInt(GameConstants::EngineParticles, value);
    isEngineParticles = value == 1;
}

int GameData::Units() { return PrefsSaver::GetInt(GameConstants::Units, 0); }
void GameData::Units(int value) {
    PrefsSaver::SetInt(GameConstants::Units, value);
    auto& kit = carkit::CarKitSettings::Instance();
    if (value == 0) kit.units = carkit::CarKitSettings::Units::KMH;
    else if (value == 1) kit.units = carkit::CarKitSettings::Units::MPH;
    else engine::Log::Warning("GameData: speed unit ", value, " is neither 0 (km/h) nor 1 (mph); the car kit keeps its unit");
}

int GameData::GearBox() { return PrefsSaver::GetInt(GameConstants::GearBox, 1); }
void GameData::GearBox(int value) {
    PrefsSaver::SetInt(GameConstants::GearBox, value);
    // ApplyGearBox reads the setting back from the store, so the write above has to come first.
    ApplyGearBox();
}

int GameData::ControlType() { return PrefsSaver::GetInt(GameConstants::ControlType, 1); }
void GameData::ControlType(int value) {
    PrefsSaver::SetInt(GameConstants::ControlType, value);
    inputReselectRequested.Invoke();
    using MC = carkit::CarKitSettings::MobileController;
    auto& kit = carkit::CarKitSettings::Instance();
    switch (value) {
        case 2: kit.mobileController = MC::Gyro; break;
        case 1: kit.mobileController = MC::TouchScreen; break;
        case 0: kit.mobileController = MC::SteeringWheel; break;
        // Any other value is stored, but the kit keeps the controller it has.
        default: break;
    }
}

int GameData::FPSLimit() { return PrefsSaver::GetInt(GameConstants::FPSLimit, 2); }
void GameData::FPSLimit(int value) {
    PrefsSaver::SetInt(GameConstants::FPSLimit, value);
    // The setting counts steps of 30 frames per second: 1 gives 30, and the default 2 gives 60.
    engine::Application::SetTargetFrameRate(value * 30);
}

float GameData::VolumeFx() { return PrefsSaver::GetFloat(GameConstants::VolumeFx, 0.5f); }
void GameData::VolumeFx(float value) {
    // Stored before the mixers are updated, since SetVolumeToMixers reads the level from the
    // store. A value of 0 is kept as 0.0001.
    StorePositive(GameConstants::VolumeFx, value);
    // While paused (time scale 0) the mixers stay muted; leaving the pause restores the level.
    if (engine::Engine::HasCurrent() && engine::Time::timeScale() > 0) SetVolumeToMixers();
}

float GameData::GForce() { return PrefsSaver::GetFloat(GameConstants::GForce, 9.81f); }
void GameData::GForce(float value) {
    StorePositive(GameConstants::GForce, value);
    // The value as given, even where the store keeps 0.0001.
    if (engine::Engine::HasCurrent()) engine::Physics::SetGravity({0, -value, 0});
}

int GameData::Traffic() { return PrefsSaver::GetInt(GameConstants::Traffic, engine::Application::isMobilePlatform() ? 1 : 3); }
void GameData::Traffic(int value) {
    PrefsSaver::SetInt(GameConstants::Traffic, value);
    // A live session holds its own copy, which has to follow the store; without a session the
    // stored value is enough.
    if (SessionData* s = SessionData::Instance.get()) s->trafficAmount = value;
}

int GameData::CurrentCar() { return PrefsSaver::GetInt(GameConstants::CurrentCar, 0); }
void GameData::CurrentCar(int value) {
    PrefsSaver::SetInt(GameConstants::CurrentCar, value);
    if (SessionData* s = SessionData::Instance.get()) s->currentCar = value;
}

float GameData::ScaleRes() { return PrefsSaver::GetFloat(GameConstants::ScaleRes, 1.0f); }
void GameData::ScaleRes(float value) { StorePositive(GameConstants::ScaleRes, value); }

float GameData::RenderDist() {
    // Through CountRenderDist the defaults come to 650 on mobile and 1000 elsewhere, before any
    // map factor.
    return PrefsSaver::GetFloat(GameConstants::RenderDist, engine::Application::isMobilePlatform() ? 0.5f : 1.0f);
}
void GameData::RenderDist(float value) {
    StorePositive(GameConstants::RenderDist, value);
    renderDistanceChanged.Invoke();
}

float GameData::UIScale() { return PrefsSaver::GetFloat(GameConstants::UIScale, 1.0f); }
void GameData::UIScale(float value) {
    StorePositive(GameConstants::UIScale, value);
    // Read back instead of passing value on, so listeners get the stored figure: for 0 they
    // receive 0.0001.
    uiScaleChanged.Invoke(UIScale());
}

// Until a quality has been stored, this follows the engine's current level.
int GameData::GraphicQuality() { return PrefsSaver::GetInt(GameConstants::GraphicQuality, engine::QualitySettings::GetQualityLevel()); }
void GameData::GraphicQuality(int value) {
    PrefsSaver::SetInt(GameConstants::GraphicQuality, value);
    engine::QualitySettings::SetQualityLevel(value, false);
    // Raised after the store and the engine level have changed, so a listener that reads either
    // sees the new quality.
    postProcessingChanged.Invoke();
    auto& kit = carkit::CarKitSettings::Instance();
    // Level 0 turns skid marks and particles off and 1 to 3 turn them on; any other value leaves
    // both flags as they were.
    if (value == 0) {
        kit.useSkidmarks = false;
        kit.useParticleEffects = false;
    } else if (value >= 1 && value <= 3) {
        kit.useSkidmarks = true;
        kit.useParticleEffects = true;
    }
}

int GameData::MenuOpened() { return PrefsSaver::GetInt(GameConstants::MenuOpened, 0); }
void GameData::MenuOpened(int value) { PrefsSaver::SetInt(GameConstants::MenuOpened, value); }

int GameData::CarsOpened() { return PrefsSaver::GetInt(GameConstants::CarsOpened, 0); }
void GameData::CarsOpened(int value) { PrefsSaver::SetInt(GameConstants::CarsOpened, value); }

int GameData::CarsBroken() { return PrefsSaver::GetInt(GameConstants::CarsBroken, 0); }
void GameData::CarsBroken(int value) { PrefsSaver::SetInt(GameConstants::CarsBroken, value); }

int GameData::TestIterations() { return PrefsSaver::GetInt(GameConstants::TestIterations, 10); }
void GameData::TestIterations(int value) { PrefsSaver::SetInt(GameConstants::TestIterations, value); }

float GameData::TestDelta() { return PrefsSaver::GetFloat(GameConstants::TestDelta, 0.01f); }
void GameData::TestDelta(float value) { PrefsSaver::SetFloat(GameConstants::TestDelta, value); }

int GameData::TestCollMass() { return PrefsSaver::GetInt(GameConstants::TestCollMass, 5); }
void GameData::TestCollMass(int value) { PrefsSaver::SetInt(GameConstants::TestCollMass, value); }

int GameData::TestStayMass() { return PrefsSaver::GetInt(GameConstants::TestStayMass, 5); }
void GameData::TestStayMass(int value) { PrefsSaver::SetInt(GameConstants::TestStayMass, value); }

float GameData::TestMinDist() { return PrefsSaver::GetFloat(GameConstants::TestMinDist, 0.1f); }
void GameData::TestMinDist(float value) { PrefsSaver::SetFloat(GameConstants::TestMinDist, value); }

float GameData::TestPushCoeff() { return PrefsSaver::GetFloat(GameConstants::TestPushCoeff, 0.6f); }
void GameData::TestPushCoeff(float value) { PrefsSaver::SetFloat(GameConstants::TestPushCoeff, value); }

// --- Operations ---

void GameData::ApplyGearBox() {
    // With no active vehicle nothing is applied, and the choice stays in the store. Any stored
    // value other than 1 means manual.
    if (vehicle::VehicleController* v = vehicle::VehicleController::Active())
        v->transmissionType = GearBox() == 1 ? vehicle::TransmissionType::Automatic : vehicle::TransmissionType::Manual;
}

// Maps a linear setting to decibels. At 0.0001 the logarithm is -4, which the factor 0.25 turns
// into -1, so the result is -80 for any maxVolume; at 1 it is maxVolume. With maxVolume 0, a
// setting of 0.5 gives about -6 dB and 0.1 gives -20 dB.
float GameData::ValueToVolume(float value, float maxVolume) {
    const float v = engine::Mathf::Clamp(value, kSmallestPositive, 1.0f);
    return (maxVolume + 80.0f) * std::log10(v) * 0.25f + maxVolume;
}

void GameData::FadeMixers(float decibels) {
    const auto& group = carkit::CarKitSettings::Instance().audioMixer;
    // FadeParameter needs shared ownership to form its weak reference, so the mixer must already
    // be owned by a shared_ptr.
    if (group) FadeParameter(group->mixer().shared_from_this(), "volume", decibels);
    else engine::Log::Warning("GameData: the car kit has no audio mixer group; the master volume stays");
    // The active vehicle has its own mixer, whose parameter has a different name; it is faded even
    // when the kit has no mixer group.
    if (vehicle::VehicleController* v = vehicle::VehicleController::Active(); v && v->soundMixer)
        FadeParameter(v->soundMixer, "attenuation", decibels);
}

// Takes the level from the store. MuteSounds leaves the store alone, so calling this after a mute
// brings the player's volume back.
void GameData::SetVolumeToMixers() { FadeMixers(ValueToVolume(VolumeFx(), 0)); }

void GameData::MuteSounds() { FadeMixers(kMuteDb); }

float GameData::CountRenderDist(float val) {
    // Linear from 300 at 0 to 1000 at 1. A setting of 0.5 gives 650, and 1950 on the long-view
    // map.
    float d = val * 700.0f + 300.0f;
    if (engine::Engine::HasCurrent() && engine::SceneManager::GetActiveScene().name() == GameConstants::LongViewMap) d *= 3.0f;
    return d;
}

void GameData::SetScaleRes(float) {}

bool GameData::CheckInternetAvailability() {
    return engine::Application::internetReachability() != engine::Application::Reachability::NotReachable;
}

void GameData::TryShowRate() {
    // When offline the request is dropped, not kept for later.
    if (CheckInternetAvailability()) rateRequested.Invoke();
}

// Drops this class's hold on the data asset, and the next Instance() call loads it again.
// References and pointers from carInfos, prices and carColorInfos point into the asset, so they
// must not be used after this.
void GameData::Unload() { instance.reset(); }
