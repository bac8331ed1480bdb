/*
 * Opens the single SDL window with its GL context and tears both down again. Open settles the
 * video driver, starts SDL's video part, tries the wanted graphics API, and gives ownership to the
 * caller, while g_current only points at the window. Sizes flow from SDL through RefreshSize into
 * Screen. Destroying the window clears g_current, which lets Open succeed again.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"

namespace engine {

namespace {
Window* g_current = nullptr;
Window::GraphicsApi g_defaultApi = Window::GraphicsApi::OpenGL;

// Context attributes for the next window: 3.3 core, or ES 3.0.
void RequestContext(Window::GraphicsApi api) {
    const bool es = api == Window::GraphicsApi::OpenGLES;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
}

const char* ApiName(Window::GraphicsApi api) {
    return api == Window::GraphicsApi::OpenGLES ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}
} // namespace

std::unique_ptr<Window> Window::Open(const Options& o) {
    if (g_current) {
        Log::Error("A window is already open");
        return nullptr;
    }
    // No display, or asked for none: SDL's off-screen driver (EGL on Mesa's software renderer),
    // unless the caller chose a driver explicitly.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool wantOffscreen = o.offscreen || (!HasDisplay() && !(chosen && *chosen));
    // The hint has to be set before the video part starts, because that is when SDL picks its
    // driver.
    if (wantOffscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error("Could not start the video system: ", SDL_GetError());
        return nullptr;
    }
    const GraphicsApi wanted = o.api.value_or(g_defaultApi);
    // SDL reads these attributes when it makes the window and context, so they must be set before
    // the loop below.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // Asks which driver actually started instead of relying on wantOffscreen: with SDL_VIDEODRIVER
    // set to offscreen by the caller, wantOffscreen can be false while the window is still
    // off-screen.
    const bool offscreen = std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") == "offscreen";
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (offscreen) flags |= SDL_WINDOW_HIDDEN;
    // The window's GL library is chosen when it is made, so a second try makes a second window.
    SDL_Window* w = nullptr;
    SDL_GLContext ctx = nullptr;
    GraphicsApi got = wanted;
    std::vector<GraphicsApi> tries{wanted};
    // Only desktop OpenGL has a fallback; a request for OpenGL ES gets one try.
    if (wanted == GraphicsApi::OpenGL) tries.push_back(GraphicsApi::OpenGLES);
    for (GraphicsApi api : tries) {
        if (api != wanted) Log::Warning("No ", ApiName(wanted), " context (", SDL_GetError(), "); trying ", ApiName(api));
        RequestContext(api);
        w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, o.width),
                             std::max(1, o.height), flags);
        // A window that cannot be made ends the whole attempt; only a failed context moves on to
        // the next API.
        if (!w) {
            Log::Error("Could not open a window: ", SDL_GetError());
            // Each failure after the start of the video part gives back its SDL_InitSubSystem,
            // since no Window exists whose destructor would do it.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
        ctx = SDL_GL_CreateContext(w);
        if (ctx) {
            got = api;
            break;
        }
        SDL_DestroyWindow(w);
        w = nullptr;
    }
    if (!ctx) {
        Log::Error("Could not create an ", ApiName(wanted), " context: ", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w, ctx);
    if (!offscreen) SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    // A time-out set before the video part ran was only stored, so it takes effect here.
    if (Screen::sleepTimeout() == Screen::NeverSleep) SDL_DisableScreenSaver();

    std::unique_ptr<Window> win(new Window());
    win->window_ = w;
    win->context_ = ctx;
    win->windowId_ = SDL_GetWindowID(w);
    win->offscreen_ = offscreen;
    win->api_ = got;
    win->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // Needs window_ to be set, and gives Screen the real size before the caller gets the window.
    win->RefreshSize();
    // Set only after every step that can fail, so a failed Open leaves it null and can be tried
    // again.
    g_current = win.get();
    Log::Info("Window ", win->drawableWidth_, " x ", win->drawableHeight_, " on the \"", win->driver_, "\" video driver, ", ApiName(got));
    return win;
}

Window::~Window() {
    if (g_current == this) g_current = nullptr;
    // The context goes before its window, and the video part last, as both still depend on it.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window* Window::Current() { return g_current; }

// Affects later Open calls whose options name no API; an open window keeps its own.
void Window::SetDefaultApi(GraphicsApi api) { g_defaultApi = api; }
Window::GraphicsApi Window::defaultApi() { return g_defaultApi; }

void Window::SwapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str()); }

void Window::RefreshSize() {
    auto* w = static_cast<SDL_Window*>(window_);
    SDL_GetWindowSize(w, &width_, &height_);
    SDL_GL_GetDrawableSize(w, &drawableWidth_, &drawableHeight_);
    // Falls back to the window's size in screen points when SDL reports no usable drawable size.
    if (drawableWidth_ <= 0 || drawableHeight_ <= 0) {
        drawableWidth_ = width_;
        drawableHeight_ = height_;
    }
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(w);
    // An unknown display, a failed query or a density of 0 all give 96.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) ddpi = 96.0f;
    Screen::SetSize(drawableWidth_, drawableHeight_, ddpi);
}

void Window::Resize(int width, int height) {
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), std::max(1, width), std::max(1, height));
    // Updates the stored sizes and Screen at once, without waiting for a window event.
    RefreshSize();
}

} // namespace engine
