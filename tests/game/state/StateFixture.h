/*
 * Gives each test a private preference file and a clean set of static game state. SetUp starts the
 * engine, creates a unique temp folder, points the store at it and then resets the statics;
 * TearDown undoes this and deletes the folder last. Tests that need their own assets call
 * UseOwnContent() first and then Write().
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
#include "engine/platform/QualitySettings.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/state/GameData.h"
#include "game/state/PrefsSaver.h"
#include "packages/carkit/CarKitSettings.h"
#include "packages/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

// An engine, a preference store of its own in a temp folder (a fresh install), and every piece
// of game-state static state back at its start.
class StateFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // string holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "crumple-state-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        engine::PreferenceStore::SetDefaultPath(dir / "prefs.sqlite");
        ResetStatics();
    }
    void TearDown() override {
        // Runs while the store path still points at the temp folder, so the reset cannot reach the
        // default store.
        ResetStatics();
        engine::PreferenceStore::ResetDefaultPath();
        engine::Paths::SetContentPath({});
        EngineFixture::TearDown();
        std::error_code ec;
        // The error_code overload reports a failed delete through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(dir, ec);
    }

    static void ResetStatics() {
        GameData::Unload();
        GameData::isEngineParticles = false;
        engine::Resources::ClearCache();
        carkit::CarKitSettings::Reload();
        vehicle::VehicleController::SetActive(nullptr);
        engine::QualitySettings::ResetToDefault();
        engine::Application::SetPlatformOverride(std::nullopt);
        engine::Application::SetInternetReachabilityOverride(std::nullopt);
        engine::Application::SetTargetFrameRate(-1);
        PrefsSaver::isCloud = false;
        PrefsSaver::isLocal = false;
        // Dropping the lists makes the next test start with no mirror at all, not with an empty
        // one.
        PrefsSaver::keys.reset();
        PrefsSaver::values.reset();
    }

    // Switches to a content folder of this test's own (initially empty).
    void UseOwnContent() {
        content = dir / "content";
        std::filesystem::create_directories(content);
        engine::Paths::SetContentPath(content);
        // Assets cached under the previous content path would otherwise still be served.
        ResetStatics();
    }
    // Needs UseOwnContent() first, because content is empty until then. Parent folders are created
    // here since ofstream does not make them.
    void Write(const std::string& relative, const std::string& text) {
        const auto file = content / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    std::filesystem::path dir;
    std::filesystem::path content;
};
