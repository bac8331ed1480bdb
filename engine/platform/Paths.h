#pragma once
#include <filesystem>

namespace engine {

// Where the game keeps its writable data and finds its read-only content.
// Main thread only: the overrides are plain static state.
class Paths {
public:
    // Writable data folder, created when missing (an error is logged if it cannot be).
    // First match wins: SetPersistentDataPath override (command line), $CRUMPLE_DATA_DIR,
    // $XDG_DATA_HOME/crumple (absolute paths only), ~/.local/share/crumple.
    static std::filesystem::path PersistentDataPath();

    // Overrides the data folder (the `--data-dir` option); an empty path removes the override.
    static void SetPersistentDataPath(const std::filesystem::path& path);

    // Read-only content folder. First match wins: SetContentPath override, $CRUMPLE_CONTENT_DIR,
    // the source tree's content/ folder the build was configured with.
    static std::filesystem::path ContentPath();

    // Overrides the content folder; an empty path removes the override.
    static void SetContentPath(const std::filesystem::path& path);
};

} // namespace engine
