// Shows a UI screen from content (the widget test screen by default) in a window, with a sound
// on every button click, or renders it off-screen into a PNG:
//   uiscreen [--screen UI/TestScreen] [--size 1280x720] [--screenshot OUT.png] [--frames N]
// With --screenshot it runs headless (SDL's off-screen driver, no sound device needed).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIModule.h"

using namespace engine;

int main(int argc, char** argv) {
    std::string screen = "UI/TestScreen", shot;
    int width = 1280, height = 720;
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--screen" && more) screen = argv[++i];
        else if (a == "--screenshot" && more) shot = argv[++i];
        else if (a == "--frames" && more) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (!end || *end || end == argv[i] || frames < 0 || frames > 10'000'000) {
                std::fprintf(stderr, "uiscreen: --frames needs a whole number from 0 to 10000000\n");
                return 2;
            }
        } else if (a == "--size" && more) {
            char tail = 0;
            if (std::sscanf(argv[++i], "%dx%d%c", &width, &height, &tail) != 2 || width < 1 || height < 1 || width > 8192 ||
                height > 8192) {
                std::fprintf(stderr, "uiscreen: --size needs WxH, each from 1 to 8192\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: uiscreen [--screen PATH] [--size WxH] [--screenshot OUT.png] [--frames N]\n");
            return 2;
        }
    }
    const bool headless = !shot.empty();
    if (headless) AudioDevice::PreferNullOutput();

    Engine engine;
    Window::Options wo;
    wo.title = "Crumple UI: " + screen;
    wo.width = width;
    wo.height = height;
    wo.offscreen = headless;
    auto window = Window::Open(wo);
    RenderModule& render = engine.GetOrAddModule<RenderModule>();
    // The renderer lets go of the context before the window closes it, on every way out.
    struct ReleaseGraphics {
        RenderModule& render;
        ~ReleaseGraphics() { render.UseNullBackend(); }
    } release{render};
    if (!window || !render.UseGraphics(*window)) {
        Log::Error("uiscreen: no OpenGL context");
        return 1;
    }
    auto tmpl = Resources::Load<Template>(screen);
    SceneObject* root = tmpl ? SceneObject::Instantiate(*tmpl) : nullptr;
    if (!root) {
        Log::Error("uiscreen: screen \"", screen, "\" did not load");
        return 1;
    }

    // Every button clicks audibly.
    auto click = Resources::Load<AudioClip>("Sounds/UI/Click");
    auto* speaker = root->AddComponent<AudioSource>();
    speaker->ignoreListenerPause = true;
    for (Button* b : root->GetComponentsInChildren<Button>(true))
        b->onClick.AddListener([speaker, click] { speaker->PlayOneShot(click); });

    int code = 0;
    if (headless) {
        engine.RunFrames(frames > 0 ? static_cast<int>(frames) : 3, 1.0 / 60);
        auto picture = render.CaptureScreen();
        if (!picture || !picture->SavePNG(shot)) code = 1;
        else Log::Info("uiscreen: ", picture->width(), " x ", picture->height(), " written to ", shot);
    } else {
        MainLoop::Run(engine, frames);
    }
    return code;
}
