#pragma once
#include <memory>
#include <optional>
#include <string>

namespace engine {

// The game's window with its OpenGL 3.3 core or OpenGL ES 3.0 context (the phone path). Without a
// display (no X11 or Wayland session, or when asked) it opens on SDL's off-screen video driver,
// where Mesa renders in software, so the same renderer takes pictures anywhere. Its drawable size
// is the Screen size. One window at a time; main thread only.
class Window {
public:
    enum class GraphicsApi { OpenGL, OpenGLES };

    struct Options {
        std::string title = "Crumple";
        int width = 1280;   // screen points
        int height = 720;
        bool offscreen = false;  // force the off-screen driver (headless runs)
        bool resizable = true;
        bool highDpi = true;
        bool vsync = true;
        // Unset: the process default (SetDefaultApi), OpenGL unless changed. Asking for OpenGL
        // falls back to OpenGL ES 3.0 where the system offers no desktop context; asking for ES
        // gets ES or nothing.
        std::optional<GraphicsApi> api;
    };

    // The context kind windows open with when their options name none (`--gles` sets ES).
    static void SetDefaultApi(GraphicsApi api);
    static GraphicsApi defaultApi();

    // Opens the window and its context; nullptr (logged with the reason) when it cannot.
    static std::unique_ptr<Window> Open(const Options& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The open window, or null.
    static Window* Current();

    // Size in screen points and in drawable pixels (larger on high-DPI displays).
    int width() const { return width_; }
    int height() const { return height_; }
    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    bool offscreen() const { return offscreen_; }
    // The SDL video driver in use ("x11", "wayland", "offscreen"...).
    const std::string& driver() const { return driver_; }
    // The kind of context the window got.
    GraphicsApi api() const { return api_; }
    bool gles() const { return api_ == GraphicsApi::OpenGLES; }

    // Shows the finished frame.
    void SwapBuffers();
    void SetTitle(const std::string& title);
    // Re-reads the sizes after the system resized the window (the input module calls it).
    void RefreshSize();
    // Changes the size in screen points (off-screen windows too).
    void Resize(int width, int height);

    // Engine use: the SDL window and the GL context, as opaque pointers, and the SDL window id.
    void* nativeWindow() const { return window_; }
    void* glContext() const { return context_; }
    unsigned windowId() const { return windowId_; }

private:
    Window() = default;

    void* window_ = nullptr;
    void* context_ = nullptr;
    unsigned windowId_ = 0;
    int width_ = 0, height_ = 0;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    bool offscreen_ = false;
    std::string driver_;
    GraphicsApi api_ = GraphicsApi::OpenGL;
};

} // namespace engine
