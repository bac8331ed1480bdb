/*
 * Checks what GameData reads from the content catalogues: cars, colours, prices, scenes, missions
 * and crash sounds. The ShippedCatalogues tests read the real content and compare the lists with
 * each other, since one list often holds an index or a name that another must honour. The
 * OwnCatalogues tests write small JSON files that refer to one another by asset name, then break
 * or change one link. Some results are kept after the first read and some are looked up at each
 * call, so it matters whether a file is written before or after the first access.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <set>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/state/GameConstants.h"
#include "game/state/GameData.h"
#include "packages/localization/LocalizationTable.h"
#include "StateFixture.h"

using engine::LogCapture;
using engine::LogLevel;

class ShippedCatalogues : public StateFixture {
protected:
    void TearDown() override {
        // The table is reached through static calls, so its state would carry over into later
        // tests of the same process.
        localization::LocalizationTable::Reload();
        StateFixture::TearDown();
    }
};

TEST_F(ShippedCatalogues, LoadCleanlyAndHangTogether) {
    // Must be in place before the first catalogue is touched: loading happens inside the calls
    // below, and errors logged earlier would not be counted.
    LogCapture log;
    const auto& cars = GameData::carInfos();
    const auto& colors = GameData::carColorInfos();
    const auto* prices = GameData::prices();
    auto missions = GameData::missionsData();
    auto sounds = GameData::CrashSounds();
    auto preset = GameData::Publisher()->preset;
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the shipped content loads without a complaint";

    ASSERT_GE(cars.size(), 4u);
    std::set<std::string> templates;
    for (const CarInfo& c : cars) {
        templates.insert(c.templateName);
        EXPECT_FALSE(c.descriptionName.empty());
        EXPECT_EQ(c.shopTitles.size(), c.shopDesciptions.size()) << c.descriptionName;
        EXPECT_GE(c.defaultColor, 0);
        // defaultColor is an index into the colour list, so 0 to size - 1 is valid. The cast keeps
        // the comparison signed.
        EXPECT_LT(c.defaultColor, static_cast<int>(colors.size())) << c.descriptionName;
        EXPECT_GT(c.spawnOffset, 0);
    }
    // Cars may share a template: the set drops repeats and ignores the order, but a fifth name or
    // a missing one fails.
    EXPECT_EQ(templates, (std::set<std::string>{"Hatch", "Sedan", "Pickup", "Coupe"}));

    ASSERT_GE(colors.size(), 8u);
    EXPECT_EQ(colors.front()->name(), "00_Red") << "colours in path order";
    // Strictly rising neighbours prove the whole list sorted and free of repeated paths. The order
    // counts because cars name their colour by position.
    for (std::size_t i = 1; i < colors.size(); ++i) EXPECT_LT(colors[i - 1]->path(), colors[i]->path());

    ASSERT_NE(prices, nullptr);
    ASSERT_EQ(prices->size(), cars.size()) << "one price per car";
    // lastLevel starts below zero so that a first rung priced 0 still counts as a climb.
    int free = 0, lastLevel = -1, rungs = 0;
    for (const auto& p : *prices) {
        if (p.priceType != PriceType::Level) {
            ++free;
            continue;
        }
        // Only Level prices are compared. Other kinds may stand between two rungs without
        // resetting lastLevel, and two equal rungs fail.
        EXPECT_GT(p.price, lastLevel) << "the ladder climbs";
        lastLevel = p.price;
        ++rungs;
    }
    EXPECT_GE(free, 2);
    EXPECT_GE(rungs, 2);

    // Fatal on a mismatch, because scenes[1] is read further down.
    ASSERT_EQ(preset->scenes.size(), 2u);
    for (const SceneInfo& s : preset->scenes) {
        ASSERT_TRUE(s.spawnPoints) << s.name;
        // Only the direct children of the template's root count as spawn points, not objects
        // nested deeper.
        EXPECT_EQ(static_cast<int>(s.sceneSpawnIcons.size()), s.spawnPoints->root()->transform()->childCount())
            << s.name << ": one icon per spawn point";
        EXPECT_TRUE(s.cameraWayponts) << s.name;
    }
    // The view distance is tripled when the active scene bears this name, so the name in the
    // preset and the constant must change together.
    EXPECT_EQ(preset->scenes[1].name, GameConstants::LongViewMap);
    EXPECT_FALSE(preset->projectVersion.empty());

    ASSERT_TRUE(missions);
    EXPECT_EQ(missions->missions.size(), 3u);
    for (const MissionInfo& m : missions->missions) {
        EXPECT_EQ(m.rewards.size(), 3u);
        EXPECT_FALSE(m.targets.empty());
    }
    ASSERT_TRUE(sounds);
    EXPECT_FALSE(sounds->crashSounds.empty());
}

// Gathers the keys from all sources first and looks them up in one loop at the end. The checks
// there are not fatal, so one run lists every undefined key.
TEST_F(ShippedCatalogues, EveryWordKeyTheContentNamesIsDefined) {
    using localization::LocalizationTable;
    std::vector<std::string> keys;
    for (const CarInfo& c : GameData::carInfos()) {
        keys.insert(keys.end(), c.shopTitles.begin(), c.shopTitles.end());
        // Stats read "class_compact" or "165 unit_kmh": every word that is not a number is a key.
        for (const std::string& d : c.shopDesciptions)
            for (std::size_t at = 0; at < d.size();) {
                // find gives npos after the last space, and min turns that into the end of the
                // text. "165 unit_kmh" yields "165" from 0 to 3, then "unit_kmh" from 4 to 12; at
                // becomes 13 and the loop ends.
                std::size_t end = std::min(d.find(' ', at), d.size());
                const std::string word = d.substr(at, end - at);
                // Two spaces in a row give an empty word, which is skipped. A word made only of
                // digits, points and commas is a number and needs no translation.
                if (!word.empty() && word.find_first_not_of("0123456789.,") != std::string::npos) keys.push_back(word);
                at = end + 1;
            }
    }
    keys.insert(keys.end(), {"unit_kmh", "unit_mph"});  // the HUD's speed units
    for (const SceneInfo& s : GameData::Publisher()->preset->scenes) {
        keys.push_back(s.desc);
        keys.insert(keys.end(), s.spawnLocNames.begin(), s.spawnLocNames.end());
    }
    for (const MissionInfo& m : GameData::missionsData()->missions)
        for (const MissionTargetInfo& t : m.targets) {
            keys.push_back(t.wordID);
            // A target may have no unit; an empty one is not a key.
            if (!t.unit.empty()) keys.push_back(t.unit);
        }
    // These keys sit in code rather than in the content, so no catalogue above would bring them
    // in.
    for (const char* k : GameConstants::GearIDs) keys.push_back(k);
    for (const char* k : GameConstants::QualityIDs) keys.push_back(k);
    for (const std::string& k : keys) EXPECT_TRUE(LocalizationTable::IsDefined(k)) << k;
}

// A minimal set of linked assets. GameData.json names no publisher, so "Publisher" is used, which
// leads to the preset and from there to the cars and prices. Tests overwrite single files before
// the first read.
class OwnCatalogues : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        UseOwnContent();
        Write("GameData.json", "{}");
        Write("Publisher.json", R"({"preset": "Preset"})");
        // With missionsData null, the missions have to come from MissionsData.json by its own
        // name.
        Write("Preset.json", R"({"carsData": "Cars", "priceList": "Prices", "missionsData": null})");
        // Ghost never gets a template file, which makes car 1 the case of a valid index whose
        // template is missing.
        Write("Cars.json", R"({"carInfos": [{"descriptionName": "Box", "templateName": "Box"},
                                            {"descriptionName": "Ghost", "templateName": "Ghost"}]})");
        // Price types may be written by name or by number.
        Write("Prices.json", R"({"prices": [{"priceType": "Coins", "price": 0}, {"priceType": 8, "price": 3}]})");
        Write("MissionsData.json", R"({"missions": [{"rewards": [1, 2, 3]}]})");
    }
};

// Two degrees of damage: B does not parse, so its whole record is left out, while C parses and
// loses only the one field that cannot be read.
TEST_F(OwnCatalogues, ABrokenColourFileIsNamedAndTheOthersLoad) {
    Write("CarColors/A_Blue.json", R"({"descriptionName": "Blue", "color": "#0000FF"})");
    Write("CarColors/B_Broken.json", R"({"descriptionName": "Broken", )");
    Write("CarColors/C_Odd.json", R"({"descriptionName": "Odd", "color": "bright", "price": 4})");
    LogCapture log;
    const auto& colors = GameData::carColorInfos();
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0]->descriptionName, "Blue");
    EXPECT_FLOAT_EQ(colors[0]->color.b, 1);
    EXPECT_EQ(colors[1]->descriptionName, "Odd");
    EXPECT_EQ(colors[1]->color.r, 1) << "the bad colour keeps its default (white)";
    EXPECT_EQ(colors[1]->price, 4) << "the rest of the record loads";
    EXPECT_TRUE(log.Contains("CarColors/B_Broken.json: malformed JSON", LogLevel::Error));
    EXPECT_TRUE(log.Contains("C_Odd.json", LogLevel::Error));
    EXPECT_TRUE(log.Contains("bright", LogLevel::Error));
}

TEST_F(OwnCatalogues, CarListIsReadFreshWhileColoursLoadOnce) {
    // No colour file exists yet. The empty result must not be kept, or A.json would go unseen at
    // the next call.
    EXPECT_TRUE(GameData::carColorInfos().empty());
    Write("CarColors/A.json", R"({"descriptionName": "First"})");
    ASSERT_EQ(GameData::carColorInfos().size(), 1u) << "an empty list is loaded again";
    Write("CarColors/B.json", R"({"descriptionName": "Second"})");
    EXPECT_EQ(GameData::carColorInfos().size(), 1u) << "a filled list is kept";

    ASSERT_EQ(GameData::carInfos().size(), 2u);
    auto carsData = GameData::Publisher()->preset->carsData;
    CarInfo extra;
    extra.descriptionName = "Late";
    // Works only while carsData refers to the preset's own list; on a copy the new car would not
    // show.
    carsData->carInfos.push_back(extra);
    ASSERT_EQ(GameData::carInfos().size(), 3u) << "a change of the preset shows at the next call";
    EXPECT_EQ(GameData::carInfos()[2].descriptionName, "Late");

    auto* prices = GameData::prices();
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(static_cast<int>((*prices)[1].priceType), 8) << "unnamed price types load by number";
    // An empty price list still gives a pointer, to an empty list. Only a preset without a price
    // list gives null, so callers have to handle both.
    GameData::Publisher()->preset->priceList->prices.clear();
    EXPECT_TRUE(GameData::prices()->empty());
    GameData::Publisher()->preset->priceList.reset();
    EXPECT_EQ(GameData::prices(), nullptr) << "no price list, no prices";
}

// The index picks an entry of the car list, and its templateName completes the path
// "CarTemplates/...". The root's name comes from inside the JSON, hence "BoxCar" and not "Box".
TEST_F(OwnCatalogues, CarTemplatesByIndex) {
    Write("CarTemplates/Box.json", R"({"name": "BoxCar", "children": [{"name": "Body"}]})");
    auto box = GameData::LoadCarTemplate(0);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->root()->name, "BoxCar");

    LogCapture log;
    EXPECT_EQ(GameData::LoadCarTemplate(1), nullptr);
    EXPECT_TRUE(log.Contains("no template at \"CarTemplates/Ghost\"", LogLevel::Error));
    // With two cars, 0 and 1 are valid: -1 is just below the range and 2 just above it.
    for (int bad : {-1, 2, 100}) {
        // Cleared each time so that every index has to produce its own error.
        log.Clear();
        EXPECT_EQ(GameData::LoadCarTemplate(bad), nullptr);
        EXPECT_TRUE(log.Contains("WTF CAR INDEX", LogLevel::Error)) << bad;
    }
}

TEST_F(OwnCatalogues, MissionsComeFromThePresetOrOnceFromTheirOwnAsset) {
    auto fallback = GameData::missionsData();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->missions.size(), 1u);
    EXPECT_EQ(GameData::missionsData(), fallback) << "cached";

    auto own = std::make_shared<MissionsData>();
    own->missions.resize(4);
    // The fallback is already cached here, so this also shows that missions set in the preset take
    // precedence over the cached ones.
    GameData::Publisher()->preset->missionsData = own;
    EXPECT_EQ(GameData::missionsData(), own);
}

TEST_F(OwnCatalogues, MissingPiecesAreReportedAndReadAsEmpty) {
    // A number where text is expected: the record stays in the list and only the name remains
    // empty.
    Write("Cars.json", R"({"carInfos": [{"descriptionName": 5}]})");
    Write("GameData.json", R"({"publisher": "Nowhere"})");
    LogCapture log;
    ASSERT_NE(GameData::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("no asset at \"Nowhere\"", LogLevel::Error));
    // The accessor falls back to "Publisher", whose car list names one car with a bad name.
    ASSERT_EQ(GameData::carInfos().size(), 1u);
    EXPECT_TRUE(log.Contains("Cars.json", LogLevel::Error));
    EXPECT_TRUE(GameData::carInfos()[0].descriptionName.empty());

    std::filesystem::remove(content / "GameData.json");
    // The asset can be held both by GameData and by the resource cache. Both must let go, or the
    // deleted file would still appear to load.
    GameData::Unload();
    engine::Resources::ClearCache();
    log.Clear();
    EXPECT_EQ(GameData::Instance(), nullptr);
    EXPECT_TRUE(GameData::carInfos().empty());
    // Without a car list even index 0 is out of range, so it takes the same path as a bad index.
    EXPECT_EQ(GameData::LoadCarTemplate(0), nullptr);
    EXPECT_TRUE(log.Contains("WTF CAR INDEX", LogLevel::Error));
}
