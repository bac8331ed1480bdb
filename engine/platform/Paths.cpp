#include "engine/platform/Paths.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::filesystem::path g_dataOverride;
std::filesystem::path g_contentOverride;
// The last data folder we tried to create, so a failure is logged once, not on every call.
std::filesystem::path g_lastEnsured;

// The variable's value, or empty when it is unset or empty.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::filesystem::path ResolveDataPath() {
    if (!g_dataOverride.empty()) return g_dataOverride;
    if (std::string dir = Env("CRUMPLE_DATA_DIR"); !dir.empty()) return dir;
    // The XDG base directory rules say a relative value is invalid and must be ignored.
    if (std::filesystem::path xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute()) {
        return xdg / "crumple";
    }
    if (std::string home = Env("HOME"); !home.empty()) {
        return std::filesystem::path(home) / ".local" / "share" / "crumple";
    }
    // No home at all (a bare service environment): fall back to the working directory.
    return std::filesystem::current_path() / "crumple-data";
}

} // namespace

std::filesystem::path Paths::PersistentDataPath() {
    std::filesystem::path path = ResolveDataPath();
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        std::filesystem::create_directories(path, ec);
        if (!std::filesystem::is_directory(path)) {
            if (path != g_lastEnsured) {
                Log::Error("Paths: cannot create the data folder ", path.string(),
                           ec ? ": " + ec.message() : std::string());
            }
            g_lastEnsured = path;
            return path;
        }
    }
    g_lastEnsured.clear();
    return path;
}

void Paths::SetPersistentDataPath(const std::filesystem::path& path) {
    g_dataOverride = path;
}

std::filesystem::path Paths::ContentPath() {
    if (!g_contentOverride.empty()) return g_contentOverride;
    if (std::string dir = Env("CRUMPLE_CONTENT_DIR"); !dir.empty()) return dir;
    return CRUMPLE_CONTENT_DIR;
}

void Paths::SetContentPath(const std::filesystem::path& path) {
    g_contentOverride = path;
}

} // namespace engine
