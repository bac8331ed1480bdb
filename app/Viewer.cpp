#include "app/Viewer.h"

#include <cmath>
#include <filesystem>

#include "app/DemoScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/QualitySettings.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {
bool SaveShot(RenderModule& render, const std::string& path) {
    auto shot = render.CaptureScreen();
    if (!shot) {
        Log::Error("crumple: nothing was drawn, no screenshot");
        return false;
    }
    const std::filesystem::path p(path);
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

int Viewer::Run(Engine& engine, const Options& o) {
    Window::Options wo;
    wo.offscreen = o.headless;
    wo.width = o.width;
    wo.height = o.height;
    auto window = Window::Open(wo);
    RenderModule& render = engine.GetOrAddModule<RenderModule>();
    if (!window || !render.UseGraphics(*window)) {
        if (!o.screenshot.empty()) {
            Log::Error("crumple: no OpenGL context, so no screenshot");
            return 1;
        }
        Log::Warning("crumple: no window; running without pictures");
    }
    if (o.quality >= 0) QualitySettings::SetQualityLevel(o.quality);
    if (Camera::allCameras().empty()) DemoScene::Build();

    int code = 0;
    if (o.headless) {
        long frames = o.frames >= 0 ? o.frames : 60;
        if (o.atSeconds >= 0) frames = std::max(1L, static_cast<long>(std::ceil(o.atSeconds / o.frameSeconds - 1e-9)));
        engine.RunFrames(static_cast<int>(frames), o.frameSeconds);
        if (!o.screenshot.empty() && !SaveShot(render, o.screenshot)) code = 1;
    } else {
        MainLoop::Run(engine, o.frames);
        if (!o.screenshot.empty() && !SaveShot(render, o.screenshot)) code = 1;
    }
    // The renderer lets go of the context before the window closes it.
    render.UseNullBackend();
    return code;
}
