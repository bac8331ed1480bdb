#pragma once
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// One logged line as a capture sees it.
struct LogEntry {
    LogLevel level;
    std::string message;
};

// The engine's log: plain, warning and error lines to stderr, and to every open capture.
// Outside data that is bad is reported here and replaced with a safe value; it never throws.
class Log {
public:
    // Writes one line (control characters shown as escapes); safe to call from any thread.
    static void Write(LogLevel level, const std::string& message);

    template <typename... Args> static void Info(const Args&... args) { Write(LogLevel::Info, Join(args...)); }
    template <typename... Args> static void Warning(const Args&... args) { Write(LogLevel::Warning, Join(args...)); }
    template <typename... Args> static void Error(const Args&... args) { Write(LogLevel::Error, Join(args...)); }

    // Lines of this level or above reach stderr (default Info; tests may raise it).
    static void SetEchoLevel(LogLevel level);

    template <typename... Args> static std::string Join(const Args&... args) {
        std::ostringstream out;
        (out << ... << args);
        return out.str();
    }
};

// Collects every line logged while it lives (nested captures each see every line).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    // True when some line of the level contains the text.
    bool Contains(const std::string& text, LogLevel level) const;
    bool Contains(const std::string& text) const;
    int Count(LogLevel level) const;
    void Clear();

private:
    friend class Log;
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

} // namespace engine
