// The car list, the garage screen and its showroom, the paint picker and the map screen, on a
// content folder of the test's own.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/state/ExpManager.h"
#include "game/state/GameConstants.h"
#include "game/state/PrefsSaver.h"
#include "game/state/SessionData.h"
#include "game/ui/BeamCanvas.h"
#include "game/vehicle_parts/CarCustomizer.h"
#include "game/vehicles/CarColorItem.h"
#include "game/vehicles/CarColorSelector.h"
#include "game/vehicles/CarGarage.h"
#include "game/vehicles/CarSelector.h"
#include "game/vehicles/CarToSelect.h"
#include "game/vehicles/GaragePopup.h"
#include "game/vehicles/GarageSpawn.h"
#include "game/vehicles/SpawnSelector.h"
#include "game/vehicles/SpawnToSelect.h"
#include "packages/localization/LocalizationTable.h"
#include "../state/StateFixture.h"

using engine::SceneObject;

namespace {
// The text gets an object of its own under the given parent, so each label can be moved or hidden
// alone.
engine::Text* NewText(const std::string& name, engine::Transform* parent) {
    return SceneObject::Create(name, parent)->AddComponent<engine::Text>();
}
} // namespace

// Ten cars (car 2 ignores paint; cars 3 and 4 are Level cars at 300 and 500 experience, car 5 is
// priced in coins, car 6 for an ad), six colours, two maps of three and four spawn points.
class Garage : public StateFixture {
protected:
    // Writes the whole content folder first, then drops cached state, and only then creates the
    // session, the experience manager and the canvas. Objects made earlier could read a catalogue
    // that is not the test's own.
    void SetUp() override {
        StateFixture::SetUp();
        UseOwnContent();
        Write("GameData.json", "{}");
        Write("Publisher.json", R"({"preset": "Preset"})");
        Write("Preset.json", R"({"carsData": "Cars", "priceList": "Prices", "scenes": [
            {"name": "MapA", "sceneSpawnIcons": ["I/a0", "I/a1", "I/a2"]},
            {"name": "MapB", "desc": "map_b", "sceneSpawnIcons": ["I/b0", "I/b1", "I/b2", "I/b3"], "spawnLocNames": ["spot_top", "spot_lake"]}]})");
        // The car list is built as text, with a comma before every entry but the first. All cars
        // share one template, default colour 1, one title and two stats; only the name and the
        // paint flag of car 2 differ.
        std::string cars;
        for (int i = 0; i < 10; ++i)
            cars += std::string(i ? "," : "") + R"({"descriptionName": "Car)" + std::to_string(i) + R"(", "templateName": "Box", "defaultColor": 1,)" +
                    R"( "ignoreColor": )" + (i == 2 ? "true" : "false") + R"(, "shopTitles": ["t_speed"], "shopDesciptions": ["fast", "200 u_kmh"]})";
        Write("Cars.json", R"({"carInfos": [)" + cars + "]}");
        // Matched to the cars by position, so inserting a price shifts the meaning of all that
        // follow. The tests rely on entries 3 and 4 being the Level ones and on entry 1 being an
        // ad car.
        Write("Prices.json", R"({"prices": [{"priceType": "Coins", "price": 0}, {"priceType": "Ads", "price": 0}, {"priceType": "Coins", "price": 0},
            {"priceType": "Level", "price": 300}, {"priceType": "Level", "price": 500}, {"priceType": "Coins", "price": 10},
            {"priceType": "Ads", "price": 0}, {"priceType": "Coins", "price": 0}, {"priceType": "Coins", "price": 0}, {"priceType": "Coins", "price": 0}]})");
        // Colour c has red c / 10 and nothing else, so a material's red channel tells which colour
        // it wears: 0.4 is colour 4.
        for (int c = 0; c < 6; ++c)
            Write("CarColors/0" + std::to_string(c) + ".json", R"({"descriptionName": "C)" + std::to_string(c) + R"(", "color": [)" +
                                                                   std::to_string(c / 10.0) + ", 0, 0, 1]}");
        Write("Materials/CarPaint.json", R"({"shader": "Crumple/Lit"})");
        // The customizer finds its body by the child's name, and that one mesh wears the paint
        // file written above.
        Write("CarTemplates/Box.json", R"({"name": "Box", "components": [{"type": "CarCustomizer", "myCar": "Body"}],
            "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "materials": ["Materials/CarPaint"]}]}]})");
        Write("Localization/Languages.json", R"({"languages": [{"name": "English", "code": "en", "file": "Localization/English"}]})");
        Write("Localization/English.json", R"({"words": {"t_speed": "Top speed", "fast": "Fast!", "u_kmh": "km/h", "point": "Point", "map_b": "Bay",
            "spot_top": "Top", "spot_lake": "Lake"}})");
        // The string fields name children of the entry, with a slash for a deeper one: "Exp/T" is
        // T under Exp. Lock and Exp start inactive, so seeing them active later proves that the
        // list switched them on.
        Write("Entry.json", R"({"name": "Entry", "components": [{"type": "RectTransform"}, {"type": "CarToSelect", "myName": "Name"},
            {"type": "CarGarage", "carSelected": "On", "carUnselected": "Off", "iconLock": "Lock", "lockedExp": "Exp", "textExp": "Exp/T", "fillExp": "Exp/F"}],
          "children": [{"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
            {"name": "On", "components": [{"type": "RectTransform"}]}, {"name": "Off", "components": [{"type": "RectTransform"}]},
            {"name": "Lock", "active": false, "components": [{"type": "RectTransform"}]},
            {"name": "Exp", "active": false, "components": [{"type": "RectTransform"}], "children": [
              {"name": "T", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
              {"name": "F", "components": [{"type": "RectTransform"}, {"component": "Image", "type": "Filled"}]}]}]})");
        Write("Filler.json", R"({"name": "Filler", "components": [{"type": "RectTransform"}]})");
        // Name and Got are children found by name, as in the car entry; Got holds the count that
        // the map screen copies when the point is chosen.
        Write("SpawnEntry.json", R"({"name": "Spawn", "components": [{"type": "RectTransform"}, {"type": "SpawnToSelect", "myName": "Name", "collected": "Got"}],
          "children": [{"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                       {"name": "Got", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]})");
        // Done after the last file is written: the word table is loaded again just below and would
        // otherwise miss the languages of this folder.
        ResetStatics();
        localization::LocalizationTable::Reload();
        session = SceneObject::Create("Session")->AddComponent<SessionData>();
        exp = SceneObject::Create("Exp")->AddComponent<ExpManager>();
        canvas = SceneObject::Create("Canvas")->AddComponent<BeamCanvas>();
        main = SceneObject::Create("Main", canvas->transform());
        pause = SceneObject::Create("Pause", canvas->transform());
        spawnsScreen = SceneObject::Create("Spawns", canvas->transform());
        // Only the main screen starts visible, so a pause or map screen found active later was
        // opened by the code under test.
        pause->SetActive(false);
        spawnsScreen->SetActive(false);
        canvas->popupMain = main;
        canvas->popupPause = pause;
        canvas->popupSpawns = spawnsScreen;
        Frames(1);
    }
    void TearDown() override {
        localization::LocalizationTable::Reload();
        StateFixture::TearDown();
    }

    // A car list screen (the garage's when `garage`), with eight paint swatches.
    CarSelector* Open(bool garage, bool withShowroom = true) {
        // Created ahead of the list, so that the showroom is there when the list makes its first
        // choice.
        if (garage && withShowroom) showroom = SceneObject::Create("Showroom")->AddComponent<GarageSpawn>();
        SceneObject* root = SceneObject::Create(garage ? "Garage" : "Cars", canvas->transform());
        root->AddComponent<engine::RectTransform>();
        // The screen stays inactive while it is wired up. The list, the popup and the picker then
        // wake together with every field set, not one by one with half of them null.
        root->SetActive(false);
        auto* list = root->AddComponent<CarSelector>();
        if (garage) {
            popup = root->AddComponent<GaragePopup>();
            // Plain objects are enough for these four, as the tests only look at whether each is
            // switched on. The loop goes over the addresses of the fields so that it can fill them
            // in.
            for (auto* o : {&popup->btnDrive, &popup->btnLock, &popup->popupLock, &popup->doorsGo}) *o = SceneObject::Create("Btn", root->transform());
            // The canvas switches screens through these fields, so the root has to be registered
            // under the one that fits its kind; closing the screen depends on it.
            canvas->popupGarage = root;
        } else {
            canvas->popupCars = root;
        }
        list->entryTemplate = engine::Resources::Load<engine::Template>("Entry");
        list->dummyTemplate = engine::Resources::Load<engine::Template>("Filler");
        list->carContainer = SceneObject::Create("Content", root->transform())->AddComponent<engine::RectTransform>();
        list->selector = SceneObject::Create("Frame", root->transform())->AddComponent<engine::RectTransform>();
        list->desc = NewText("Desc", root->transform());
        // Two title slots for one title, and below three stat slots for two stats, so each car
        // leaves a slot over that has to be blanked.
        list->titles = {NewText("T0", root->transform()), NewText("T1", root->transform())};
        list->infos = {NewText("I0", root->transform()), NewText("I1", root->transform()), NewText("I2", root->transform())};
        list->btnLock = SceneObject::Create("ListLock", root->transform());
        list->lockedExp = SceneObject::Create("ListExp", root->transform());
        list->txtExp = NewText("ListExpText", root->transform());
        SceneObject* picker = SceneObject::Create("Colors", root->transform());
        list->colorGroup = {picker};
        colors = picker->AddComponent<CarColorSelector>();
        colors->selector = SceneObject::Create("ColorFrame", picker->transform())->AddComponent<engine::RectTransform>();
        // Two more swatches than the catalogue has colours, which gives the picker indices 6 and 7
        // to deal with.
        for (int k = 0; k < 8; ++k) {
            SceneObject* s = SceneObject::Create("Swatch" + std::to_string(k), picker->transform());
            s->AddComponent<engine::RectTransform>();
            auto* item = s->AddComponent<CarColorItem>();
            item->portrait = s->AddComponent<engine::Image>();
            colors->colorsItems.emplace_back(item);
        }
        list->colorSelector = colors;
        // Waking comes last, and the frame after it lets the list fill its rows before a test
        // reaches into them.
        root->SetActive(true);
        Frames(1);
        return list;
    }
    // The index is not checked, so it must be below the ten cars, and the list must have been
    // filled by Open() first.
    CarGarage* Look(CarSelector* list, int i) { return list->carsToSelect[static_cast<std::size_t>(i)]->GetComponent<CarGarage>(); }
    // Sets the total directly, without passing through whatever earning it would trigger. Tests
    // that need locked cars call this before opening the list or selecting a car.
    void SetExp(float total) { exp->expCurrent = total; }

    SessionData* session = nullptr;
    ExpManager* exp = nullptr;
    BeamCanvas* canvas = nullptr;
    SceneObject* main = nullptr;
    SceneObject* pause = nullptr;
    SceneObject* spawnsScreen = nullptr;
    // This and the popup stay null until Open(true) has run, and the colours until any Open(). A
    // test of the in-play list must not touch the first two.
    GarageSpawn* showroom = nullptr;
    GaragePopup* popup = nullptr;
    CarColorSelector* colors = nullptr;
};

TEST_F(Garage, TheListIsAThreeColumnGridAndTheGarageASingleRow) {
    CarSelector* cars = Open(false);
    ASSERT_EQ(cars->carsToSelect.size(), 10u);
    // Ten cars in rows of three need four rows, and 4 × 108 = 432. The last row holds one car, so
    // two fillers complete the twelve cells.
    EXPECT_FLOAT_EQ(cars->carContainer->sizeDelta().y, 432) << "four rows of three";
    EXPECT_EQ(cars->carContainer->transform()->childCount(), 12) << "ten entries and two fillers";
    EXPECT_EQ(cars->carsToSelect[7]->myName->text, "Car7");
    EXPECT_EQ(cars->carsToSelect[7]->index, 7);
    SceneObject::Destroy(cars->gameObject());
    // Lets the destruction go through before a second list is built under the same canvas.
    Frames(1);
    CarSelector* garage = Open(true);
    EXPECT_FLOAT_EQ(garage->carContainer->sizeDelta().x, 2064);
    // One row of the same 108 height: the garage grows sideways, whatever the number of cars.
    EXPECT_FLOAT_EQ(garage->carContainer->sizeDelta().y, 108);
}

TEST_F(Garage, ChoosingACarStoresItAndShowsItsStatsAndStoredColour) {
    // Stored before the list opens, and different from the default 1, so a 4 in the session can
    // only have come from the store.
    PrefsSaver::SetInt("Car5_Color", 4);
    CarSelector* list = Open(true);
    list->carsToSelect[5]->SelectMe();
    // The fallback of -1 is no valid car, so a value that was never written cannot pass for a
    // choice.
    EXPECT_EQ(PrefsSaver::GetInt(GameConstants::CurrentCar, -1), 5);
    EXPECT_EQ(session->currentCar, 5);
    EXPECT_EQ(list->desc->text, "Car5");
    EXPECT_EQ(list->titles[0]->text, "Top speed");
    EXPECT_EQ(list->titles[1]->text, "") << "more title slots than titles: the rest stay empty";
    EXPECT_EQ(list->infos[0]->text, "Fast!") << "the first stat is a word key";
    // "200 u_kmh" is translated in part: the number stays as it is and only the unit is looked up.
    EXPECT_EQ(list->infos[1]->text, "200 km/h") << "a stat's unit is a word key beside its number";
    EXPECT_EQ(list->infos[2]->text, "");
    EXPECT_EQ(session->currentColor, 4);
    // There is a single highlight frame, and it is moved under the chosen entry instead of being
    // made once per car.
    EXPECT_EQ(list->selector->transform()->parent(), list->carsToSelect[5]->transform());
    EXPECT_TRUE(Look(list, 5)->carSelected->activeSelf());
    EXPECT_FALSE(Look(list, 0)->carSelected->activeSelf());
    // Nothing is stored for car 6, so the 4 left in the session by car 5 must give way to the
    // default and not carry over.
    list->carsToSelect[6]->SelectMe();
    EXPECT_EQ(session->currentColor, 1) << "a car without a stored colour shows its default";
}

TEST_F(Garage, LevelCarsShowTheirProgressFromThePreviousLevelCar) {
    const struct {
        float total;
        const char* text;
        float fill;
        bool locked;
    } cases[] = {{350, "50/200", 0.25f, true}, {250, "0/200", 0, true}, {500, "200/200", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        SetExp(c.total);
        EXPECT_EQ(CarSelector::IsLocked(4), c.locked);
        engine::SceneObject* holder = SceneObject::Create("T");
        auto* text = holder->AddComponent<engine::Text>();
        auto* fill = SceneObject::Create("F", holder->transform())->AddComponent<engine::Image>();
        // Works on any text and image handed to it, so no list has to be open for this check.
        CarSelector::ShowProgress(4, text, fill);
        EXPECT_EQ(text->text, c.text);
        EXPECT_NEAR(fill->fillAmount, c.fill, 1e-5);
    }
    // Car 5 costs 10 coins, but locking looks at experience only.
    EXPECT_FALSE(CarSelector::IsLocked(5)) << "only Level cars lock";
}

TEST_F(Garage, ALockedCarGetsTheLockButtonAndOnlyTheNextOneSkipsTheNotice) {
    // Below both 300 and 500, so cars 3 and 4 are locked and the others are not.
    SetExp(100);
    CarSelector* list = Open(true);
    list->SelectCar(4);
    EXPECT_TRUE(Look(list, 3)->iconLock->activeSelf());
    EXPECT_TRUE(Look(list, 4)->lockedExp->activeSelf());
    // Counted from the 300 of car 3: a total of 100 has not reached that start yet, so it shows 0
    // and not -200.
    EXPECT_EQ(Look(list, 4)->textExp->text, "0/200");
    EXPECT_FALSE(Look(list, 5)->iconLock->activeSelf());
    // The lock and drive buttons exclude each other; both have to be set on every selection, as
    // the return to car 1 below shows.
    EXPECT_TRUE(popup->btnLock->activeSelf());
    EXPECT_FALSE(popup->btnDrive->activeSelf());
    EXPECT_TRUE(popup->popupLock->activeSelf()) << "car 3 comes first";
    // No locked Level car stands before this one, so the notice goes away while the lock button
    // stays.
    list->SelectCar(3);
    EXPECT_TRUE(popup->btnLock->activeSelf());
    EXPECT_FALSE(popup->popupLock->activeSelf()) << "the next car to unlock";
    list->SelectCar(1);
    EXPECT_TRUE(popup->btnDrive->activeSelf());
    EXPECT_FALSE(popup->btnLock->activeSelf());
}

TEST_F(Garage, LeavingWithALockedCarFallsBackToTheHighestAvailableBelowIt) {
    // Between the two prices: car 3 is open and car 4 still locked.
    SetExp(320);
    CarSelector* list = Open(true);
    // Tells the canvas where the garage was entered from; going back then leads to the main
    // screen.
    canvas->fromGarage = true;
    list->SelectCar(4);
    popup->ButtonBack();
    Frames(1);
    EXPECT_EQ(GameData::CurrentCar(), 3) << "car 3 is reached at 320";
    EXPECT_TRUE(main->activeSelf());
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    // Below 300 the walk passes the coin-priced car 2 and stops at the ad car 1.
    SetExp(0);
    // The first Back closed the screen, so it is opened again before the second walk. From car 4
    // the walk goes down past car 3, which is locked again at 0.
    popup->gameObject()->SetActive(true);
    list->SelectCar(4);
    popup->ButtonBack();
    Frames(1);
    EXPECT_EQ(GameData::CurrentCar(), 1);
}

TEST_F(Garage, LeavingTheInPlayListWithALockedCarRestoresTheCarSpawnedLast) {
    SetExp(0);
    // Unlike anything the garage's downward walk could reach from car 3, so a 6 at the end shows
    // that the in-play list restores the last spawned car instead.
    session->lastSpawnedCar = 6;
    CarSelector* list = Open(false);
    list->SelectCar(3);
    ASSERT_TRUE(list->btnLock->activeSelf());
    // Car 3 is the first Level car, so its progress counts from zero up to its full price of 300.
    EXPECT_EQ(list->txtExp->text, "0/300");
    list->ButtonBack();
    Frames(1);
    EXPECT_EQ(GameData::CurrentCar(), 6);
    // The in-play list was opened over a running game, so leaving it leads to the pause screen and
    // not to the main menu.
    EXPECT_TRUE(pause->activeSelf());
}

TEST_F(Garage, PaintIsStoredPerCarAndRepaintsTheShowroomCarAtOnce) {
    CarSelector* list = Open(true);
    // The picker is hidden for a car that ignores paint, and choosing car 3 afterwards has to
    // bring it back.
    list->SelectCar(2);
    EXPECT_FALSE(list->colorGroup[0]->activeSelf()) << "car 2 ignores paint";
    list->SelectCar(3);
    EXPECT_TRUE(list->colorGroup[0]->activeSelf());
    // One click has three effects: the colour is stored under the car's own key, set in the
    // session and put on the showroom car. No frame is run before the checks, so all of it must
    // happen within the call.
    colors->colorsItems[4]->SelectColor();
    EXPECT_EQ(PrefsSaver::GetInt("Car3_Color", -1), 4);
    EXPECT_EQ(session->currentColor, 4);
    SceneObject* car = showroom->GetCurrentCar();
    ASSERT_NE(car, nullptr);
    auto* body = car->GetComponentInChildren<engine::MeshRenderer>(true);
    ASSERT_NE(body, nullptr);
    // Colour 4 was written with red 4 / 10. The tolerance allows for the way through text and
    // float.
    EXPECT_NEAR(body->GetMaterials()[0]->color().r, 0.4f, 1e-5) << "colour 4";
    // The paint is the car's own copy.
    EXPECT_NE(body->GetMaterials()[0].get(), engine::Resources::Load<engine::Material>("Materials/CarPaint").get());
}

TEST_F(Garage, SwatchesBeyondTheColourCatalogueAreHiddenAndNeverRead) {
    CarSelector* list = Open(true);
    list->SelectCar(0);
    // Index 5 is the last of the six colours, so the edge lies between this swatch and the next.
    EXPECT_TRUE(colors->colorsItems[5]->gameObject()->activeSelf());
    EXPECT_FALSE(colors->colorsItems[6]->gameObject()->activeSelf()) << "six colours, eight swatches";
    EXPECT_FALSE(colors->colorsItems[7]->gameObject()->activeSelf());
    // Called directly, since a hidden swatch cannot be clicked; the picker has to check the index
    // itself and not rely on the hiding.
    colors->SelectColor(7);
    EXPECT_EQ(session->currentColor, 1) << "an index past the catalogue changes nothing";
    // The read falls back to -1, so the 1 shows that a value is stored: choosing a car without a
    // colour of its own also writes down its default. The refused 7 did not overwrite it.
    EXPECT_EQ(PrefsSaver::GetInt("Car0_Color", -1), 1);
}

TEST_F(Garage, TheShowroomKeepsOneHiddenCarPerCatalogueEntry) {
    CarSelector* list = Open(true);
    list->SelectCar(1);
    // Kept as plain pointers and compared later, which works because the showroom hides a car that
    // is not chosen and does not destroy it.
    SceneObject* first = showroom->GetCurrentCar();
    list->SelectCar(4);
    SceneObject* second = showroom->GetCurrentCar();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, first);
    // Only the chosen car is visible; without this the cars would stand inside one another.
    EXPECT_FALSE(first->activeSelf());
    list->SelectCar(1);
    EXPECT_EQ(showroom->GetCurrentCar(), first) << "made once, shown again";
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
}

TEST_F(Garage, ChoosingAnotherCarShutsTheDoorsDisplay) {
    CarSelector* list = Open(true);
    popup->ButtonDoors();
    EXPECT_TRUE(popup->doorsOn);
    EXPECT_TRUE(popup->doorsGo->activeSelf());
    // The doors display belongs to the car on show, so a new choice has to reset both the flag and
    // the object it switches.
    list->SelectCar(2);
    EXPECT_FALSE(popup->doorsOn);
    EXPECT_FALSE(popup->doorsGo->activeSelf());
}

TEST_F(Garage, DriveFromTheMenuGarageGoesToTheMapScreen) {
    Open(true);
    // Set before Drive, as it decides the way on: coming from the menu, the player still has to
    // pick a place to start.
    canvas->fromGarage = true;
    popup->ButtonDrive();
    Frames(1);
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_TRUE(spawnsScreen->activeSelf());
}

// The map screen over the two maps.
class MapScreen : public Garage {
protected:
    SpawnSelector* OpenMap() {
        // The map screen has been inactive since setup, so the selector added here does not wake
        // until its template and labels are assigned.
        SceneObject* root = spawnsScreen;
        auto* s = root->AddComponent<SpawnSelector>();
        s->spawnEntryTemplate = engine::Resources::Load<engine::Template>("SpawnEntry");
        s->spawnContainer = SceneObject::Create("Content", root->transform())->AddComponent<engine::RectTransform>();
        s->selector = SceneObject::Create("Frame", root->transform())->AddComponent<engine::RectTransform>();
        s->desc = NewText("Desc", root->transform());
        s->selectorCollected = NewText("Got", root->transform());
        // Waking and the frame after it fill the grid and choose the first point, so callers get a
        // screen that is ready to use.
        root->SetActive(true);
        Frames(1);
        return s;
    }
};

TEST_F(MapScreen, EveryMapsPointsInOneGridNamedWithinTheirMap) {
    SpawnSelector* s = OpenMap();
    ASSERT_EQ(s->spawnsToSelect.size(), 7u);
    // Three points and four make seven, which take three rows of three: 3 × 108 = 324.
    EXPECT_FLOAT_EQ(s->spawnContainer->sizeDelta().y, 324);
    // An entry counts through all maps, an index only within its own, so entry 3 is index 0 of
    // MapB. A name comes from the map's list while that lasts. MapB lists two, so its third point
    // falls back to the map's own name and "#3", and MapA, with neither, uses the word for point.
    // The number shown is the index plus one.
    const struct {
        int entry;
        int index;
        const char* scene;
        const char* name;
    } cases[] = {{0, 0, "MapA", "Point #1"}, {2, 2, "MapA", "Point #3"}, {3, 0, "MapB", "Top"}, {4, 1, "MapB", "Lake"}, {5, 2, "MapB", "Bay #3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        SpawnToSelect* e = s->spawnsToSelect[static_cast<std::size_t>(c.entry)].get();
        EXPECT_EQ(e->index, c.index);
        EXPECT_EQ(e->sceneName, c.scene);
        EXPECT_EQ(e->myName->text, c.name);
    }
}

TEST_F(MapScreen, ChoosingAPointSetsTheSessionAndShowsThatEntrysOwnCount) {
    SpawnSelector* s = OpenMap();
    EXPECT_EQ(session->currentScene, "MapA") << "the first point is chosen at first";
    // Both counts are written by hand and differ, so the text copied below shows which entry it
    // was taken from.
    s->spawnsToSelect[0]->collected->text = "2 / 5";
    s->spawnsToSelect[4]->collected->text = "1 / 3";
    s->spawnsToSelect[4]->SelectMe();
    EXPECT_EQ(session->currentScene, "MapB");
    // The index within MapB, not the 4 of the grid: scene and spawn are stored as a pair and mean
    // nothing apart.
    EXPECT_EQ(session->currentSpawn, 1);
    EXPECT_EQ(s->desc->text, "Lake");
    EXPECT_EQ(s->selectorCollected->text, "1 / 3");
}

TEST_F(MapScreen, DriveGoesToTheGarageOrStraightToPlayAfterIt) {
    SpawnSelector* s = OpenMap();
    Open(true);
    // Opening the garage shows it at once, so it is closed again here; otherwise its being active
    // after Drive would prove nothing.
    popup->gameObject()->SetActive(false);
    canvas->fromGarage = false;
    // Set to another mode first, so that Free afterwards is the work of DriveAction.
    session->CurrentMode = SessionData::Modes::Mission;
    s->DriveAction();
    EXPECT_EQ(session->CurrentMode, SessionData::Modes::Free);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    EXPECT_FALSE(spawnsScreen->activeSelf());
    s->BackAction();
    EXPECT_TRUE(main->activeSelf()) << "no mode choice in this canvas: the main menu";
}
