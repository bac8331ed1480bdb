/*
 * Opens an optional window, points the renderer at it, runs a scene or a scenario, and saves what
 * was drawn last as a PNG. Run and RunScenario both start with OpenGraphics, which fails only when
 * a screenshot was asked for and there are no graphics to draw it. After that succeeds, both
 * switch the renderer to its null backend on every way out, because the window is a local that
 * closes on return. Exit code 1 stands for graphics, loading or screenshot trouble.
 */
#include "app/Viewer.h"

#include <cmath>
#include <filesystem>

#include "app/DemoScene.h"
#include "app/LabView.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture.h"
#include "game/lab/ScenarioRunner.h"

using namespace engine;

namespace {
bool SaveShotOf(RenderModule& render, const std::string& path) {
    auto shot = render.CaptureScreen();
    if (!shot) {
        Log::Error("crumple: nothing was drawn, no screenshot");
        return false;
    }
    const std::filesystem::path p(path);
    // A bare file name has no parent folder to create. Errors go to ec rather than being thrown,
    // so the result of SavePNG decides the outcome.
    if (p.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(p.parent_path(), ec);
    }
    if (!shot->SavePNG(p)) return false;
    const RenderModule::Stats& st = render.stats();
    Log::Info("crumple: screenshot ", shot->width(), " x ", shot->height(), " written to ", path, " (", st.cameras,
              " cameras, ", st.visibleRenderers, " visible renderers, ", st.shadowCasters, " shadow casters, ", st.particles,
              " particles, ", st.drawCalls, " draw calls)");
    return true;
}

} // namespace

bool Viewer::SaveShot(const std::string& path) { return SaveShotOf(Engine::Current().GetOrAddModule<RenderModule>(), path); }

bool Viewer::OpenGraphics(Engine& engine, const Viewer::Options& o, std::unique_ptr<Window>& window) {
    Window::Options wo;
    wo.offscreen = o.headless;
    wo.width = o.width;
    wo.height = o.height;
    window = Window::Open(wo);
    RenderModule& render = engine.GetOrAddModule<RenderModule>();
    // UseGraphics is reached only with an open window, since it takes a reference to it.
    if (!window || !render.UseGraphics(*window)) {
        if (!o.screenshot.empty()) {
            Log::Error("crumple: no OpenGL context, so no screenshot");
            return false;
        }
        Log::Warning("crumple: no window; running without pictures");
    }
    if (o.quality >= 0) QualitySettings::SetQualityLevel(o.quality);
    if (window && window->offscreen() && !o.headless)
        Log::Warning("crumple: no display, so the window is off-screen; use --headless --screenshot OUT.png to see it");
    return true;
}

int Viewer::RunScenario(Engine& engine, const Options& o, const std::string& scenarioFile, const std::string& reportFile) {
    // Checked before anything is opened, so a refused report path leaves with 2 and no window
    // appears.
    if (ScenarioRunner::ReportWouldOverwrite(scenarioFile, reportFile)) return 2;
    std::unique_ptr<Window> window;
    if (!OpenGraphics(engine, o, window)) return 1;
    RenderModule& render = engine.GetOrAddModule<RenderModule>();
    auto* view = SceneObject::Create("LabView")->AddComponent<LabView>();
    view->screenshotPath = o.screenshot;
    view->screenshotAt = static_cast<float>(o.atSeconds);
    view->showNodes = o.debugNodes;
    ScenarioRunner::Scenario scenario;
    if (!ScenarioRunner::Load(scenarioFile, scenario)) {
        render.UseNullBackend();
        return 1;
    }
    // The view asked for, else the scenario's own.
    view->cameraView = !o.camera.empty() ? o.camera : !scenario.camera.empty() ? scenario.camera : "wide";
    // The view is read again after the run, by which time its object may be gone, so it is held
    // through a Ref and tested first.
    Ref<LabView> viewRef(view);
    int code = ScenarioRunner::RunAndReport(scenario, reportFile);
    const bool shotTaken = viewRef && viewRef->captured();
    // Covers a run that ended before the view took its picture: with a time of 10 s and a scenario
    // of 4 s, the end is saved instead. Without a time there is no warning.
    if (code == 0 && !o.screenshot.empty() && !shotTaken) {
        if (o.atSeconds >= 0) Log::Warning("crumple: the scenario ended before ", o.atSeconds, " s; screenshot of its end");
        if (!SaveShotOf(render, o.screenshot)) code = 1;
    }
    if (code == 0 && !o.headless && window) MainLoop::Run(engine, -1);
    render.UseNullBackend();
    return code;
}

int Viewer::Run(Engine& engine, const Options& o) {
    std::unique_ptr<Window> window;
    if (!OpenGraphics(engine, o, window)) return 1;
    RenderModule& render = engine.GetOrAddModule<RenderModule>();
    if (Camera::allCameras().empty()) DemoScene::Build();

    int code = 0;
    if (o.headless) {
        long frames = o.frames >= 0 ? o.frames : 60;
        // A time replaces the frame count. The small subtraction keeps rounding noise from adding
        // a frame: 1 s at 1/60 s gives 60 even if the quotient comes out just above it. Time 0
        // still runs one frame, so there is something to capture.
        if (o.atSeconds >= 0) frames = std::max(1L, static_cast<long>(std::ceil(o.atSeconds / o.frameSeconds - 1e-9)));
        engine.RunFrames(static_cast<int>(frames), o.frameSeconds);
        if (!o.screenshot.empty() && !SaveShotOf(render, o.screenshot)) code = 1;
    } else {
        MainLoop::Run(engine, o.frames);
        if (!o.screenshot.empty() && !SaveShotOf(render, o.screenshot)) code = 1;
    }
    // The renderer lets go of the context before the window closes it.
    render.UseNullBackend();
    return code;
}
