/*
 * Drives the game's scene changes from boot through menu, play, garage and editor, and checks what
 * each one leaves behind. Most tests call Boot(), set their choices on the SessionData object,
 * call a static GamemodeSelector operation and then Settle() before they inspect the result. The
 * session object outlives scene loads and carries the map, spawn, colour and mission from one
 * scene to the next. BeamCanvas::Instance and VehicleSpawner::Instance belong to the loaded scene,
 * so they are fetched again after a load.
 */
#include "game/state/FlowFixture.h"

#include "engine/assets/Resources.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture.h"
#include "game/ui/BrokenPopup.h"
#include "game/vehicles/SpawnPoints.h"
#include "packages/services/MediationService.h"
#include "packages/vehicle/VehicleController.h"

using engine::SceneObject;
using States = SessionData::GameStates;

class SceneFlow : public FlowFixture {};

TEST_F(SceneFlow, BootShowsTheLoadingSplashThenOpensTheFirstMapOnTheMenu) {
    engine::SceneManager::LoadScene(0);
    // LoadScene only requests the load; this call carries it out, so the frames below already run
    // in the boot scene.
    engine->PerformSceneLoad();
    Frames(2);
    // The splash: a copy of the menu canvas in its loading state that applies no settings.
    BeamCanvas* splash = BeamCanvas::Instance.get();
    ASSERT_NE(splash, nullptr);
    // A Ref turns false once its object is destroyed, which lets the test ask about the splash
    // after the scene change, when the raw pointer may no longer be used.
    engine::Ref<BeamCanvas> splashRef(splash);
    EXPECT_FALSE(splash->isReadSettings);
    EXPECT_TRUE(splash->popupLoading->activeSelf());
    EXPECT_FALSE(splash->popupMain->activeSelf());
    EXPECT_EQ(Scene(), "Boot");
    EXPECT_EQ(GameData::SessionCount(), 1);
    EXPECT_EQ(Session().CurrentGameState, States::Menu);
    EXPECT_EQ(Session().currentScene, "GridMap1");
    EXPECT_TRUE(Session()._adsInitialized);
    EXPECT_NE(Session().GetComponent<services::MediationService>(), nullptr);

    Frames(12);  // 0.2 s of game time and the load
    EXPECT_EQ(Scene(), "GridMap1");
    ASSERT_TRUE(SessionData::Instance);
    ASSERT_NE(Group("MenuObjects"), nullptr);
    // Just the group that matches the current state is present after a load; the lookups for the
    // others return null.
    EXPECT_EQ(Group("PlaymodeObjects"), nullptr);
    EXPECT_EQ(Group("GarageObjects"), nullptr);
    EXPECT_EQ(Group("menuGui"), nullptr);
    EXPECT_EQ(Group("cameraWaypoints"), nullptr);
    BeamCanvas* menu = BeamCanvas::Instance.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(splashRef);  // gone with the boot scene
    EXPECT_TRUE(menu->popupMain->activeInHierarchy());
    EXPECT_EQ(menu->transform()->root()->gameObject()->name, "MenuObjects");
    // The session survives loads; the ad layer's object too.
    EXPECT_NE(SceneObject::Find("AdsManager"), nullptr);
}

TEST_F(SceneFlow, ASecondSessionObjectDestroysItselfAndTheFirstStaysInCharge) {
    Boot();
    SessionData* first = SessionData::Instance.get();
    // A value that a fresh session would not hold by chance, so the last check shows that the
    // surviving object is the first one with its data intact.
    first->currentCar = 3;
    SceneObject* extra = SceneObject::Create("SessionData");
    extra->AddComponent<SessionData>();
    // The extra object needs frames to start, notice the existing instance and be removed.
    Frames(2);
    EXPECT_EQ(SessionData::Instance.get(), first);
    EXPECT_EQ(SceneObject::FindObjectsOfType<SessionData>().size(), 1u);
    EXPECT_EQ(Session().currentCar, 3);
}

TEST_F(SceneFlow, PlayFillsThePlayGroupAndTheMenuAlwaysReturnsToTheFirstMap) {
    Boot();
    // LoadPlaymode loads whichever map is named here, so the choice has to be made before the
    // call.
    Session().currentScene = "Highlands";
    GamemodeSelector::LoadPlaymode();
    Settle();
    EXPECT_EQ(Scene(), "Highlands");
    EXPECT_EQ(Session().CurrentGameState, States::Playmode);
    SceneObject* play = Group("PlaymodeObjects");
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->activeSelf());
    EXPECT_EQ(Group("MenuObjects"), nullptr);
    EXPECT_EQ(Group("GarageObjects"), nullptr);
    EXPECT_EQ(Group("playmodeGui"), nullptr);
    BeamCanvas* hud = BeamCanvas::Instance.get();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->popupPause);
    // The map's own spawn point set (three points on the highlands) went to the spawner.
    ASSERT_TRUE(VehicleSpawner::Instance);
    EXPECT_EQ(VehicleSpawner::Instance->spawnPoints.size(), 3u);
    EXPECT_NE(vehicle::VehicleController::Active(), nullptr);

    GamemodeSelector::LoadMenu();
    Settle();
    EXPECT_EQ(Scene(), "GridMap1");
    // Returning to the menu also rewrites the session: the chosen map goes from Highlands back to
    // GridMap1, and the spawn index is expected to be 0.
    EXPECT_EQ(Session().currentScene, "GridMap1");
    EXPECT_EQ(Session().CurrentGameState, States::Menu);
    EXPECT_EQ(Session().currentSpawn, 0);
    EXPECT_EQ(vehicle::VehicleController::Active(), nullptr);
}

TEST_F(SceneFlow, RestartReloadsTheCurrentMapAndKeepsTheChoices) {
    Boot();
    Session().currentScene = "Highlands";
    Session().currentSpawn = 2;
    Session().currentColor = 4;
    Session().currentMission = 1;
    GamemodeSelector::LoadPlaymode();
    Settle();
    // Calling LoadPlaymode while already playing is the restart. Unlike LoadMenu it leaves the
    // session's choices as they are.
    GamemodeSelector::LoadPlaymode();
    Settle();
    EXPECT_EQ(Scene(), "Highlands");
    EXPECT_EQ(Session().CurrentGameState, States::Playmode);
    EXPECT_EQ(Session().currentSpawn, 2);
    EXPECT_EQ(Session().currentColor, 4);
    EXPECT_EQ(Session().currentMission, 1);
    ASSERT_TRUE(VehicleSpawner::Instance);
    ASSERT_TRUE(VehicleSpawner::Instance->spawnPoint);
    // currentSpawn is a zero-based index into the map's spawn points. Highlands has three, so 2
    // picks the last one.
    EXPECT_EQ(VehicleSpawner::Instance->spawnPoint.get(), VehicleSpawner::Instance->spawnPoints[2].get());
}

TEST_F(SceneFlow, TheGarageReloadsWhateverSceneIsActive) {
    Boot();
    Session().currentScene = "Highlands";
    GamemodeSelector::LoadPlaymode();
    Settle();
    GamemodeSelector::LoadGarage();
    Settle();
    // The garage opens in Highlands because that scene is active; unlike the menu it does not go
    // back to the first map.
    EXPECT_EQ(Scene(), "Highlands");
    EXPECT_EQ(Session().CurrentGameState, States::Garage);
    ASSERT_NE(Group("GarageObjects"), nullptr);
    EXPECT_EQ(Group("MenuObjects"), nullptr);
    EXPECT_EQ(Group("PlaymodeObjects"), nullptr);
}

TEST_F(SceneFlow, LoadSavedMapChangesTheStateButLoadsNoScene) {
    Boot();
    GamemodeSelector::LoadSavedMap();
    Settle();
    EXPECT_EQ(Session().CurrentGameState, States::Playmode);
    EXPECT_EQ(Scene(), "GridMap1");
    // The menu group is still there although the state now says Playmode, which shows that no
    // scene was loaded.
    EXPECT_NE(Group("MenuObjects"), nullptr);
}

TEST_F(SceneFlow, TheEditorSceneHasAWayBackToTheMenu) {
    Boot();
    GamemodeSelector::LoadMapEditor();
    Settle();
    EXPECT_EQ(Scene(), "LE_ExampleEditor");
    EXPECT_EQ(Session().CurrentGameState, States::Playmode);
    // The key stays down for one whole frame so that per-frame input handling sees the press, and
    // is then released so that it does not carry over into the menu.
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    Frames(1);
    engine::Input::InjectKey(engine::KeyCode::Escape, false);
    Settle();
    EXPECT_EQ(Scene(), "GridMap1");
    EXPECT_EQ(Session().CurrentGameState, States::Menu);
    EXPECT_EQ(Session().currentScene, "GridMap1");
}

TEST_F(SceneFlow, AnUnknownCurrentSceneUsesTheFirstMapsSpawnPoints) {
    Boot();
    Session().currentScene = "Nowhere";
    // A name that is not among the maps falls back to index 0, the same index as the first map, so
    // callers always get an index they can use.
    EXPECT_EQ(GamemodeSelector::MapIndex(), 0);
    Session().currentScene = "Highlands";
    EXPECT_EQ(GamemodeSelector::MapIndex(), 1);
    // Loading an unknown scene loads nothing; the state still changes as the operation says.
    Session().currentScene = "Nowhere";
    GamemodeSelector::LoadPlaymode();
    Settle();
    EXPECT_EQ(Scene(), "GridMap1");
}

TEST_F(SceneFlow, TheRatingPromptComesOnceAfterTheFirstReturnToTheMenu) {
    // Fixes the reachability so that the network of the machine running the test has no influence.
    engine::Application::SetInternetReachabilityOverride(engine::Application::Reachability::ViaLocalAreaNetwork);
    int prompts = 0;
    GameData::rateRequested.AddListener([&] { ++prompts; });
    Boot();
    EXPECT_EQ(prompts, 0);
    GameData::MenuOpened(1);
    GamemodeSelector::LoadMenu();
    Settle();
    EXPECT_EQ(prompts, 1);
    // The prompt moves the counter from 1 to 10. The test then raises it to 11, and the next
    // return to the menu does not prompt again.
    EXPECT_EQ(GameData::MenuOpened(), 10);
    GameData::MenuOpened(GameData::MenuOpened() + 1);
    GamemodeSelector::LoadMenu();
    Settle();
    EXPECT_EQ(prompts, 1);
}

TEST_F(SceneFlow, OperationsWithoutASessionLogAndLoadNothing) {
    // Boot() is left out on purpose, so there is no session. A scene load would destroy this
    // object, so finding it afterwards proves that nothing was loaded.
    SceneObject::Create("Marker");
    GamemodeSelector::LoadPlaymode();
    GamemodeSelector::LoadMenu();
    Frames(2);
    EXPECT_NE(SceneObject::Find("Marker"), nullptr);
}

TEST_F(SceneFlow, TheWreckPopupRepairsWithAFreshCarOrRestartsTheSameDrive) {
    Boot();
    Session().currentScene = "Highlands";
    Session().currentSpawn = 1;
    GamemodeSelector::LoadPlaymode();
    Settle();
    BeamCanvas* hud = BeamCanvas::Instance.get();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->popupBroken);
    ASSERT_TRUE(VehicleSpawner::Instance);
    // Held as a Ref because the repair replaces this car, and a raw pointer to it could not be
    // used afterwards.
    engine::Ref<SceneObject> wreck = VehicleSpawner::Instance->lastCar;
    ASSERT_TRUE(wreck);
    hud->OpenBroken();
    Frames(1);
    auto* broken = hud->popupBroken->GetComponent<BrokenPopup>();
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->rewardID, 2);
    EXPECT_EQ(broken->thePlacement, "ad_repair_broken");
    EXPECT_TRUE(broken->buttonRepairNow->activeSelf());
    broken->RepairNow();
    Frames(2);
    EXPECT_FALSE(hud->popupBroken->activeSelf());
    // Checked before the comparison below: the Ref to a destroyed wreck gives null, so two empty
    // references must not pass for a replaced car.
    EXPECT_TRUE(VehicleSpawner::Instance->lastCar);
    EXPECT_NE(VehicleSpawner::Instance->lastCar.get(), wreck.get()) << "repair puts a fresh copy in place";

    hud->OpenBroken();
    // The popup was only deactivated by the repair, not destroyed, so the component fetched
    // earlier is still valid for the second round.
    broken->ButtonRestart();
    Settle();
    EXPECT_EQ(Scene(), "Highlands");
    EXPECT_EQ(Session().CurrentGameState, States::Playmode);
    EXPECT_EQ(Session().currentSpawn, 1);
    // The restarted drive has to run at normal speed whatever the popup did to the time scale.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// A phone's app going to the background: play pauses behind the pause popup and stays paused when
// the app comes back; the menu has nothing to pause. A low-memory warning lets go of every cached
// asset nothing holds.
TEST_F(SceneFlow, LosingTheFocusPausesPlayAndLowMemoryReleasesUnusedAssets) {
    Boot();
    engine::Application::SetFocused(false);
    Frames(1);
    engine::Application::SetFocused(true);
    // In the menu, losing and regaining the focus changes neither the state nor the time scale.
    EXPECT_EQ(Session().CurrentGameState, States::Menu);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);

    GamemodeSelector::LoadPlaymode();
    Settle();
    BeamCanvas* hud = BeamCanvas::Instance.get();
    ASSERT_NE(hud, nullptr);
    ASSERT_FALSE(hud->paused());
    engine::Application::SetFocused(false);
    Frames(1);
    EXPECT_TRUE(hud->paused());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    engine::Application::SetFocused(true);
    // Ten frames give a delayed resume the chance to show itself before the checks.
    Frames(10);
    EXPECT_TRUE(hud->paused()) << "coming back resumes nothing by itself";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);

    // Two images from the content folder: one let go, one still held.
    auto spare = engine::Resources::Load<engine::Texture>("UI/Sprites/Glow");
    auto held = engine::Resources::Load<engine::Texture>("UI/Sprites/Panel");
    ASSERT_TRUE(spare && held);
    // A weak_ptr watches the image without keeping it alive. After spare is reset, the cache holds
    // the reference that keeps it loaded, and the low-memory report must drop exactly that one.
    // The test keeps held, so a new Load has to return the same object.
    std::weak_ptr<engine::Texture> watch = spare;
    spare.reset();
    ASSERT_FALSE(watch.expired()) << "the cache keeps it";
    engine::Application::ReportLowMemory();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(engine::Resources::Load<engine::Texture>("UI/Sprites/Panel"), held) << "a held asset stays cached";
}
