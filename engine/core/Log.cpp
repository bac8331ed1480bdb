/*
 * Turns each message into one plain line, echoes it to stderr when its level is high enough, and
 * appends it to every registered capture. Captures enter a list of raw pointers on construction
 * and leave it on destruction. One mutex guards that list and the echo level, and each capture has
 * its own mutex for its entries. Write takes the list mutex first and a capture's second, while
 * the query methods take just the capture's, so the two cannot deadlock.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
// A function-local static is built on first use, so logging from another static's constructor
// finds the mutex ready.
std::mutex& CapturesMutex() {
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}
LogLevel g_echoLevel = LogLevel::Info;

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    }
    return "";
}

// Control characters (from names in files, say) would let a message end its line or drive the
// terminal: each is shown as an escape instead, so one message is always one plain line.
std::string Printable(const std::string& message) {
    if (std::none_of(message.begin(), message.end(), [](char ch) {
            // Plain char may be signed: without the cast, UTF-8 bytes from 0x80 up would be
            // negative and count as control characters.
            const auto u = static_cast<unsigned char>(ch);
            return u < 0x20 || u == 0x7f;
        }))
        return message;
    std::string out;
    out.reserve(message.size() + 8);
    for (char ch : message) {
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '\n') out += "\\n";
        else if (ch == '\t') out += "\\t";
        else if (ch == '\r') out += "\\r";
        else if (u < 0x20 || u == 0x7f) {
            // Holds four characters and the terminator, such as \x1b for the escape character.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else out += ch;
    }
    return out;
}
} // namespace

void Log::Write(LogLevel level, const std::string& raw) {
    const std::string message = Printable(raw);
    std::lock_guard lock(CapturesMutex());
    // The echo level filters stderr alone; captures get the line either way.
    if (static_cast<int>(level) >= static_cast<int>(g_echoLevel)) {
        std::fprintf(stderr, "%s%s\n", Prefix(level), message.c_str());
    }
    for (LogCapture* capture : Captures()) {
        std::lock_guard inner(capture->mutex_);
        capture->entries_.push_back({level, message});
    }
}

void Log::SetEchoLevel(LogLevel level) {
    std::lock_guard lock(CapturesMutex());
    g_echoLevel = level;
}

LogCapture::LogCapture() {
    std::lock_guard lock(CapturesMutex());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    // Waits for a Write in progress, which may still be using this capture's pointer.
    std::lock_guard lock(CapturesMutex());
    auto& c = Captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

bool LogCapture::Contains(const std::string& text, LogLevel level) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    });
}

bool LogCapture::Contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const LogEntry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace engine
