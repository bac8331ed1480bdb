// gamestate: prints what the game state reads from content and the preference store, and shows
// a settings write taking effect. Usage:
//   gamestate [--data-dir DIR] [--lang NAME] [--set Key=Value ...] [--fade]
// --set writes a setting through GameData (VolumeFx, GForce, GraphicQuality, FPSLimit, Units,
// ControlType, GearBox, RenderDist, UIScale, Traffic, CurrentCar) and prints its effects;
// --fade pauses the game and prints the master mixer level while a volume change fades in real time.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
#include "engine/platform/QualitySettings.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "packages/carkit/CarKitSettings.h"
#include "packages/localization/LocalizationTable.h"

namespace {

// The enum value is used directly as an index into the name list, so this relies on the
// enumerators counting up from 0 in the order of that list. A negative value turns into a huge
// index in the cast and gives "?" like any other value past the end.
std::string PriceName(PriceType t) {
    const auto names = engine::EnumNames<PriceType>::names();
    const auto i = static_cast<std::size_t>(t);
    return i < names.size() ? names[i] : "?";
}

void PrintCatalogues() {
    using localization::LocalizationTable;
    // The lists below hang on the publishing preset. Without one this prints a single line and
    // returns, and main still goes on to the settings.
    auto preset = GameData::Publisher() ? GameData::Publisher()->preset : nullptr;
    if (!preset) {
        std::cout << "no publishing preset\n";
        return;
    }
    std::cout << preset->projectName << " " << preset->projectVersion << "\n\nCars:\n";
    const auto& cars = GameData::carInfos();
    const auto* prices = GameData::prices();
    const auto& colors = GameData::carColorInfos();
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const CarInfo& c = cars[i];
        std::cout << "  " << i << " " << std::left << std::setw(8) << c.descriptionName << " template CarTemplates/" << c.templateName;
        // Prices are matched to cars by index. A missing list, or one shorter than the car list,
        // only leaves the price out of the line.
        if (prices && i < prices->size()) std::cout << ", " << PriceName((*prices)[i].priceType) << " " << (*prices)[i].price;
        // The sign is tested before the cast, since -1 as an unsigned index would be far out of
        // range. An index that fits no paint prints no paint.
        if (c.defaultColor >= 0 && c.defaultColor < static_cast<int>(colors.size()))
            std::cout << ", paint " << colors[static_cast<std::size_t>(c.defaultColor)]->descriptionName;
        std::cout << "\n     ";
        // Titles and descriptions pair up by index, and the loop stops at the shorter list: three
        // titles with two descriptions print two pairs.
        for (std::size_t k = 0; k < c.shopTitles.size() && k < c.shopDesciptions.size(); ++k) {
            const std::string& d = c.shopDesciptions[k];
            // Only the first description may be a localization key, and it is printed as plain
            // text if the table doesn't define it. Later descriptions are printed as stored, even
            // if a key of that name exists.
            std::cout << LocalizationTable::GetText(c.shopTitles[k]) << ": "
                      << (k == 0 && LocalizationTable::IsDefined(d) ? LocalizationTable::GetText(d) : d) << "  ";
        }
        std::cout << "\n";
    }
    std::cout << "\nPaints:";
    // Six paints to a row: indices 0, 6, 12 and so on start a new line, the others follow a comma.
    for (std::size_t i = 0; i < colors.size(); ++i) std::cout << (i % 6 == 0 ? "\n  " : ", ") << i << " " << colors[i]->descriptionName;
    std::cout << "\n\nMaps:\n";
    for (const SceneInfo& s : preset->scenes) {
        std::cout << "  " << s.name << " (" << LocalizationTable::GetText(s.desc) << "): " << s.sceneSpawnIcons.size() << " spawn points";
        if (s.name == GameConstants::LongViewMap) std::cout << ", long view";
        std::cout << "\n";
    }
    std::cout << "\nMissions:\n";
    if (auto m = GameData::missionsData())
        for (std::size_t i = 0; i < m->missions.size(); ++i) {
            // Missions are numbered from 1 for the reader, so index 0 prints as 1.
            std::cout << "  " << LocalizationTable::GetText("mission") << " " << i + 1 << ":";
            for (const auto& t : m->missions[i].targets) std::cout << " [" << LocalizationTable::GetText(t.wordID) << "]";
            std::cout << " rewards";
            for (float r : m->missions[i].rewards) std::cout << " " << r;
            std::cout << "\n";
        }
    if (auto s = GameData::CrashSounds()) std::cout << "\nCrash sounds: " << s->crashSounds.size() << "\n";
}

void PrintSettings() {
    // Stored numbers are printed as they are, but the index into the name tables is kept in range:
    // a GraphicQuality of 7 prints 7 with the name at index 3. For Units and GearBox, whatever
    // isn't 1 shows the name at index 0.
    std::cout << "\nSettings (store: " << engine::Paths::PersistentDataPath().string() << "):\n"
              << "  VolumeFx " << GameData::VolumeFx() << " (" << GameData::ValueToVolume(GameData::VolumeFx(), 0) << " dB)"
              << ", GForce " << GameData::GForce() << ", GraphicQuality " << GameData::GraphicQuality() << " ("
              << localization::LocalizationTable::GetText(GameConstants::QualityIDs[static_cast<std::size_t>(
                     std::min(std::max(GameData::GraphicQuality(), 0), 3))])
              << "), FPSLimit " << GameData::FPSLimit() << "\n  Units " << GameConstants::UnitsNames[GameData::Units() == 1 ? 1 : 0]
              << ", GearBox " << localization::LocalizationTable::GetText(GameConstants::GearIDs[GameData::GearBox() == 1 ? 1 : 0])
              << ", ControlType " << GameData::ControlType() << ", Traffic " << GameData::Traffic() << ", RenderDist "
              << GameData::RenderDist() << " (" << GameData::CountRenderDist(GameData::RenderDist()) << " m)"
              << ", SessionCount " << GameData::SessionCount() << "\n";
    const auto& kit = carkit::CarKitSettings::Instance();
    std::cout << "  car kit: skid marks " << (kit.useSkidmarks ? "on" : "off") << ", particles " << (kit.useParticleEffects ? "on" : "off")
              << ", quality level " << engine::QualitySettings::names()[static_cast<std::size_t>(engine::QualitySettings::GetQualityLevel())]
              << ", target frame rate " << engine::Application::targetFrameRate() << "\n";
}

// Maps a key, matched exactly and with case, to the GameData overload that takes an argument and
// so writes; the overloads without one read. An unknown key returns false and writes nothing.
bool Apply(const std::string& key, float v) {
    // The cast runs for every key, even those that use the float, so the value must fit an int;
    // main's limit of 1e9 ensures that. Fractions are cut toward zero: 1.9 becomes 1.
    const int i = static_cast<int>(v);
    if (key == "VolumeFx") GameData::VolumeFx(v);
    else if (key == "GForce") GameData::GForce(v);
    else if (key == "GraphicQuality") GameData::GraphicQuality(i);
    else if (key == "FPSLimit") GameData::FPSLimit(i);
    else if (key == "Units") GameData::Units(i);
    else if (key == "ControlType") GameData::ControlType(i);
    else if (key == "GearBox") GameData::GearBox(i);
    else if (key == "RenderDist") GameData::RenderDist(v);
    else if (key == "UIScale") GameData::UIScale(v);
    else if (key == "Traffic") GameData::Traffic(i);
    else if (key == "CurrentCar") GameData::CurrentCar(i);
    else return false;
    return true;
}

// Leaves the time scale at 0 when it returns, which is why main runs it last. Without a mixer
// group it prints nothing.
void Fade() {
    auto group = carkit::CarKitSettings::Instance().audioMixer;
    if (!group) return;
    auto& mixer = group->mixer();
    std::cout << "\nPaused (time scale 0); muting, then restoring VolumeFx " << GameData::VolumeFx() << ":\n";
    engine::Time::SetTimeScale(0);
    GameData::MuteSounds();
    auto show = [&](const char* what) {
        float db = 0;
        mixer.GetFloat("volume", db);
        // The format flags stay on the stream, so each call sets precision 2 again before the time
        // and volume, and 4 before the gain. The closing defaultfloat undoes only the fixed
        // notation; the width covers just the volume.
        std::cout << "  " << what << " t=" << std::fixed << std::setprecision(2) << engine::Time::unscaledTime() << " s  volume "
                  << std::setw(7) << db << " dB  gain " << std::setprecision(4) << group->EffectiveGain() << "\n"
                  << std::defaultfloat;
    };
    // Each frame advances 0.1 s, so six of them show the first 0.6 s after the mute, sampled after
    // each step.
    for (int f = 0; f < 6; ++f) {
        engine::Engine::Current().Frame(0.1);
        show("mute   ");
    }
    GameData::SetVolumeToMixers();
    for (int f = 0; f < 6; ++f) {
        engine::Engine::Current().Frame(0.1);
        show("restore");
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, float>> sets;
    std::string lang;
    bool fade = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag that needs a value but comes last fails its bounds test and falls through to the
        // usage message with exit code 2.
        if (a == "--data-dir" && i + 1 < argc) engine::Paths::SetPersistentDataPath(argv[++i]);
        else if (a == "--lang" && i + 1 < argc) lang = argv[++i];
        else if (a == "--fade") fade = true;
        else if (a == "--set" && i + 1 < argc) {
            const std::string kv = argv[++i];
            const auto eq = kv.find('=');
            char* end = nullptr;
            const float v = eq == std::string::npos ? 0 : std::strtof(kv.c_str() + eq + 1, &end);
            // A character left after the number, as in 0.5x, leaves end short of the terminator
            // and is refused. Writing the size test as a negated "less than" also refuses NaN, for
            // which every such comparison is false, along with infinity.
            if (eq == std::string::npos || !end || *end || !(std::fabs(v) < 1e9f)) {
                std::fprintf(stderr, "gamestate: --set needs Key=Number (a number below 1e9 in size), got \"%s\"\n",
                             kv.c_str());
                return 2;
            }
            // Settings are only collected here, since the engine doesn't exist yet. They keep
            // their order, so of two values for one key the later is written last.
            sets.emplace_back(kv.substr(0, eq), v);
        } else {
            std::fprintf(stderr, "usage: gamestate [--data-dir DIR] [--lang NAME] [--set Key=Value ...] [--fade]\n");
            return 2;
        }
    }
    engine::Engine engine;
    if (!lang.empty() && !localization::LocalizationTable::SetLanguage(lang)) return 2;
    PrintCatalogues();
    // Runs after the catalogues are printed and before the settings, so only the latter follow
    // these writes. An unknown key stops the program at that point, with the settings before it
    // already written.
    for (const auto& [key, v] : sets) {
        if (!Apply(key, v)) {
            std::fprintf(stderr, "gamestate: no setting \"%s\"\n", key.c_str());
            return 2;
        }
        std::cout << "\nset " << key << " = " << v;
    }
    if (!sets.empty()) std::cout << "\n";
    PrintSettings();
    if (fade) Fade();
    return 0;
}
