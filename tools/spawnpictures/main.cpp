// spawnpictures: renders the map screen's picture of every spawn point (the view the player gets
// there at the start) off-screen and writes them as content.
//   spawnpictures [--out DIR] [--size WIDTHxHEIGHT]
// DIR defaults to the content folder; the size to 480x240 (fits both the tile and the map screen's large picture).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderModule.h"
#include "game/lab/SpawnPictures.h"

int main(int argc, char** argv) {
    std::filesystem::path out = engine::Paths::ContentPath();
    int width = 480, height = 240;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 16 || height < 16 || width > 4096 || height > 4096) {
                std::fprintf(stderr, "spawnpictures: --size needs WIDTHxHEIGHT, 16 to 4096 pixels each\n");
                return 2;
            }
        } else {
            std::printf("usage: spawnpictures [--out DIR] [--size WIDTHxHEIGHT]\n");
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    engine::AudioDevice::PreferNullOutput();
    engine::Engine engine;
    engine::Window::Options wo;
    wo.offscreen = true;
    wo.width = width;
    wo.height = height;
    std::unique_ptr<engine::Window> window = engine::Window::Open(wo);
    engine::RenderModule& render = engine.GetOrAddModule<engine::RenderModule>();
    if (!window || !render.UseGraphics(*window)) {
        std::fprintf(stderr, "spawnpictures: no off-screen OpenGL context\n");
        return 1;
    }
    const bool ok = SpawnPictures::WriteAll(out, width, height);
    render.UseNullBackend();
    return ok ? 0 : 1;
}
