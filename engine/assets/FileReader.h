#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// Reads whole files that come from outside (content, scenarios, scripts): only regular files, no
// larger than a limit, never blocking on a pipe or a device.
class FileReader {
public:
    static constexpr std::uintmax_t kDefaultMaxBytes = 64u << 20;

    // The file's bytes into `out`; false with the reason in `why` ("is a folder", "not found",
    // "larger than 16 MB" ...) when it cannot be had.
    static bool Read(const std::filesystem::path& file, std::string& out, std::string& why,
                     std::uintmax_t maxBytes = kDefaultMaxBytes);
};

} // namespace engine
