/*
 * Chooses between a run without graphics and one that draws, and plays the same script through
 * FreeRide in both. For a drawn run it opens the graphics first and, if needed, adds a LabView to
 * show the car.
 */
#include "app/FreeRideCommand.h"

#include "app/LabView.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "game/lab/FreeRide.h"
#include "game/state/GameData.h"

int FreeRideCommand::Run(engine::Engine& engine, const Viewer::Options& options, const std::string& script,
                         const std::string& report, const std::string& shotsDir) {
    if (options.headless && shotsDir.empty()) return FreeRide::RunFile(script, report, "");
    std::unique_ptr<engine::Window> window;
    Viewer::Options o = options;
    o.screenshot = shotsDir;  // pictures are required when asked for
    if (!Viewer::OpenGraphics(engine, o, window)) return 1;
    // Cars without a body picture of their own are shown as the crash lab shows them.
    FreeRide::Script s;
    // A script that fails to load here only skips the view; RunFile below reads the same file and
    // its code is the one returned.
    if (FreeRide::Load(script, s))
        if (auto tmpl = GameData::LoadCarTemplate(s.car); tmpl && !tmpl->root()->GetComponentInChildren<engine::Renderer>(true)) {
            engine::SceneObject* holder = engine::SceneObject::Create("CarBodies");
            auto* view = holder->AddComponent<LabView>();
            view->showNodes = false;
            view->addSun = false;
            // The holder is made before the script's map is loaded and must survive that load.
            engine::SceneObject::DontDestroyOnLoad(holder);
        }
    const int code = FreeRide::RunFile(script, report, shotsDir);
    if (code == 0 && !options.headless && window) engine::MainLoop::Run(engine, -1);
    // The renderer lets go of the window's graphics before the window is destroyed on return.
    engine.GetOrAddModule<engine::RenderModule>().UseNullBackend();
    return code;
}
