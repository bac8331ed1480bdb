#pragma once
#include <memory>
#include <string>

namespace engine {

// The game's window with its OpenGL 3.3 core context. Without a display (no X11 or Wayland
// session, or when asked) it opens on SDL's off-screen video driver, where Mesa renders in
// software, so the same renderer takes pictures anywhere. Its drawable size is the Screen size.
// One window at a time; main thread only.
class Window {
public:
    struct Options {
        std::string title = "Crumple";
        int width = 1280;   // screen points
        int height = 720;
        bool offscreen = false;  // force the off-screen driver (headless runs)
        bool resizable = true;
        bool highDpi = true;
        bool vsync = true;
    };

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
};

} // namespace engine
