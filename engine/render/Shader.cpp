/*
 * Keeps the process-wide table of shaders by name and the table that turns property and keyword
 * names into integer ids. A Shader resolves its own names to ids when it is constructed, so later
 * lookups compare integers. The functions that read or fill the shader table bring in the built-in
 * shaders first. The id table is guarded by a mutex; the shader table is not, so calls that touch
 * it must not overlap between threads.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <deque>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/BuiltinShaders.h"

namespace engine {

namespace {
struct Names {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names;  // stable references for IDToName
};
Names& N() {
    static Names n;
    return n;
}

struct Registry {
    std::map<std::string, std::shared_ptr<Shader>> shaders;
    bool builtinsDone = false;
};
Registry& R() {
    static Registry r;
    return r;
}

void EnsureBuiltins() {
    if (R().builtinsDone) return;
    // Set before the call because Register comes back through here: with the flag still false, a
    // built-in registered that way would recurse without end.
    R().builtinsDone = true;
    BuiltinShaders::RegisterAll();
}

std::atomic<std::uint64_t> g_serial{1};
} // namespace

Shader::Shader(Description d) : d_(std::move(d)), serial_(g_serial++) {
    SetName(d_.name);
    for (auto& p : d_.properties) p.id = PropertyToID(p.name);
    if (d_.keywords.size() > 32) {
        Log::Error("Shader \"", d_.name, "\": more than 32 variant keywords; the rest are ignored");
        // A keyword's position is its bit in the variant mask. Cutting the list before the ids are
        // taken keeps keywords() and keywordIds() matched index for index.
        d_.keywords.resize(32);
    }
    for (const auto& k : d_.keywords) keywordIds_.push_back(PropertyToID(k));
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    EnsureBuiltins();
    auto it = R().shaders.find(name);
    if (it == R().shaders.end()) {
        Log::Error("Shader \"", name, "\" not found");
        return nullptr;
    }
    return it->second;
}

void Shader::Register(std::shared_ptr<Shader> shader) {
    if (!shader) return;
    EnsureBuiltins();
    R().shaders[shader->name()] = std::move(shader);
}

std::vector<std::string> Shader::RegisteredNames() {
    EnsureBuiltins();
    std::vector<std::string> out;
    for (const auto& [n, s] : R().shaders) out.push_back(n);
    return out;
}

int Shader::PropertyToID(const std::string& name) {
    Names& n = N();
    std::lock_guard<std::mutex> lock(n.mutex);
    auto it = n.ids.find(name);
    if (it != n.ids.end()) return it->second;
    // The id is the next free index, so ids run 0, 1, 2 and so on, and IDToName can index the
    // names directly.
    const int id = static_cast<int>(n.names.size());
    n.names.push_back(name);
    n.ids.emplace(name, id);
    return id;
}

const std::string& Shader::IDToName(int id) {
    static const std::string empty;
    Names& n = N();
    std::lock_guard<std::mutex> lock(n.mutex);
    if (id < 0 || id >= static_cast<int>(n.names.size())) return empty;
    return n.names[static_cast<std::size_t>(id)];
}

const ShaderProperty* Shader::FindProperty(int id) const {
    for (const auto& p : d_.properties)
        if (p.id == id) return &p;
    return nullptr;
}

int Shader::KeywordBit(int keywordId) const {
    for (std::size_t i = 0; i < keywordIds_.size(); ++i)
        if (keywordIds_[i] == keywordId) return static_cast<int>(i);
    return -1;
}

} // namespace engine
