/*
 * Reads a whole regular file into memory under a size limit. Every check after the open works on
 * the same descriptor, and both outcomes pass through the one close at the end.
 */
#include "engine/assets/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool FileReader::Read(const std::filesystem::path& file, std::string& out, std::string& why, std::uintmax_t maxBytes) {
    out.clear();
    why.clear();
    // Non-blocking open: a FIFO without a writer must not hang us; it is refused below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT ? "not found" : std::strerror(errno);
        return false;
    }
    // Asking the open descriptor, not the path, means the file that was checked is the one that
    // gets read, even if the path is replaced meanwhile.
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) why = std::strerror(errno);
    else if (S_ISDIR(st.st_mode)) why = "is a folder, not a file";
    else if (!S_ISREG(st.st_mode)) why = "is not a regular file";
    else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        why = "is larger than " + std::to_string(maxBytes >> 20) + " MB";
    ok = ok && why.empty();
    if (ok) {
        out.reserve(static_cast<std::size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A signal interrupted the read before any bytes came, so it is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) break;
            if (out.size() + static_cast<std::size_t>(n) > maxBytes) {  // grew while we read
                why = "is larger than " + std::to_string(maxBytes >> 20) + " MB";
                ok = false;
                break;
            }
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // A failure part way through leaves no partial contents for the caller to mistake for the
    // file.
    if (!ok) out.clear();
    return ok;
}

} // namespace engine
