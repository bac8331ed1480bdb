/*
 * Finds, loads and shares content assets by resource path. A request goes to the cache first, then
 * to the loader registered for the asset type, which is given the first existing file among its
 * extensions; the result is cached under type and path. Loaders must therefore be registered
 * before assets of their type are requested from files. Text and JSON reads use the same path
 * check but bypass the cache.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/FileReader.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// Extensions are tried in the order given here, so the first one with a file wins.
struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader loader;
};
struct Cached {
    std::shared_ptr<Asset> asset;
    bool fromFile = false;  // can be loaded again, so it may be released
};
struct State {
    std::map<std::type_index, LoaderEntry> loaders;
    // The type is part of the key, so one path can hold assets of different types side by side.
    std::map<std::pair<std::type_index, std::string>, Cached> cache;
};
State& S() {
    // Created on first use, so it is ready even for code that registers loaders during static
    // initialisation.
    static State s;
    return s;
}

// Resource paths are plain relative names: no root, no "..", no backslashes.
bool SafeRelative(const std::string& p) {
    if (p.empty() || p.find('\\') != std::string::npos || p.find('\0') != std::string::npos) return false;
    const fs::path path(p);
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
    // Compares whole path parts: "Cars/../Hatch" is refused, but a name such as "a..b" passes.
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}
} // namespace

fs::path Resources::ContentRoot() { return fs::path(Paths::ContentPath()); }

// An empty result means the path was refused, and callers must test for it. The file itself need
// not exist.
fs::path Resources::ResolveFile(const std::string& relativeFile) {
    if (!SafeRelative(relativeFile)) return {};
    return ContentRoot() / relativeFile;
}

bool Resources::Exists(const std::string& relativeFile) {
    const fs::path f = ResolveFile(relativeFile);
    // With an error code the check gives false on a file system error instead of throwing.
    std::error_code ec;
    return !f.empty() && fs::is_regular_file(f, ec);
}

bool Resources::ReadText(const std::string& relativeFile, std::string& out) {
    const fs::path f = ResolveFile(relativeFile);
    if (f.empty()) {
        Log::Error("Resources: refused path \"", relativeFile, "\" (it must stay inside the content folder)");
        return false;
    }
    std::string why;
    if (FileReader::Read(f, out, why)) return true;
    Log::Error("Resources: cannot read \"", relativeFile, "\" (", why, ")");
    return false;
}

bool Resources::ReadJson(const std::string& path, nlohmann::json& out) {
    std::string text;
    const std::string file = path + ".json";
    if (!ReadText(file, text)) return false;
    try {
        // If parsing throws, the assignment never happens and out keeps its old value.
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        Log::Error(file, ": malformed JSON: ", e.what());
        return false;
    }
    return true;
}

void Resources::RegisterLoaderTyped(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    S().loaders[type] = {std::move(extensions), std::move(loader)};
}

void Resources::AddTyped(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset) {
    // An asset that already has a path keeps it, even when it is registered under a different one.
    if (asset && asset->path().empty()) asset->SetPath(path);
    // Replaces an earlier entry for the same type and path; objects that hold the old asset keep
    // it. The false flag protects the new one from UnloadUnusedAssets.
    S().cache[{type, path}] = {std::move(asset), false};
}

std::shared_ptr<Asset> Resources::LoadTyped(std::type_index type, const std::string& path, bool required) {
    State& s = S();
    // Looking here first lets assets made in code be found without a loader or a file.
    if (auto it = s.cache.find({type, path}); it != s.cache.end()) return it->second.asset;
    if (!SafeRelative(path)) {
        Log::Error("Resources: refused path \"", path, "\" (it must stay inside the content folder)");
        return nullptr;
    }
    auto lit = s.loaders.find(type);
    if (lit == s.loaders.end()) {
        Log::Error("Resources: no loader for the asset type asked for \"", path, "\"");
        return nullptr;
    }
    for (const std::string& ext : lit->second.extensions) {
        const fs::path file = ContentRoot() / (path + ext);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        std::shared_ptr<Asset> asset = lit->second.loader(path, file);
        // A file that fails to load ends the search; later extensions aren't tried. Nothing is
        // cached, so the next request tries again.
        if (!asset) return nullptr;  // the loader logged why
        asset->SetPath(path);
        s.cache[{type, path}] = {asset, true};
        return asset;
    }
    if (required) Log::Error("Resources: no asset at \"", path, "\"");
    return nullptr;
}

// Collects resource paths from disk and cache, then loads each through LoadTyped. An empty folder
// name stands for the whole content root.
std::vector<std::shared_ptr<Asset>> Resources::LoadAllTyped(std::type_index type, const std::string& folder, bool recursive) {
    std::vector<std::shared_ptr<Asset>> out;
    if (!folder.empty() && !SafeRelative(folder)) {
        Log::Error("Resources: refused folder \"", folder, "\"");
        return out;
    }
    auto lit = S().loaders.find(type);
    if (lit == S().loaders.end()) return out;
    const fs::path dir = folder.empty() ? ContentRoot() : ContentRoot() / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    std::vector<std::string> paths;
    auto consider = [&](const fs::directory_entry& e) {
        if (!e.is_regular_file()) return;
        const std::string fileName = e.path().filename().string();
        for (const std::string& ext : lit->second.extensions) {
            // The name must be longer than the extension, so a file called just ".json" isn't
            // taken for an asset with an empty name.
            if (fileName.size() > ext.size() && fileName.compare(fileName.size() - ext.size(), ext.size(), ext) == 0) {
                const fs::path rel = fs::relative(e.path(), ContentRoot());
                std::string p = rel.generic_string();
                // Cuts the extension to get the resource path: "Cars/Hatch.json" becomes
                // "Cars/Hatch".
                paths.push_back(p.substr(0, p.size() - ext.size()));
                return;
            }
        }
    };
    if (recursive) {
        for (const auto& e : fs::recursive_directory_iterator(dir, ec)) consider(e);
    } else {
        for (const auto& e : fs::directory_iterator(dir, ec)) consider(e);
    }
    // Assets made in code under the folder count too.
    const std::string prefix = folder.empty() ? "" : folder + "/";
    for (const auto& [key, entry] : S().cache) {
        if (key.first != type || key.second.compare(0, prefix.size(), prefix) != 0) continue;
        // Without recursion only direct entries count: for folder "Cars", "Cars/Hatch" leaves
        // "Hatch" and is taken, while "Cars/Old/Hatch" leaves "Old/Hatch" and is not.
        const std::string rest = key.second.substr(prefix.size());
        if (recursive || rest.find('/') == std::string::npos) paths.push_back(key.second);
    }
    // Sorting gives an order that doesn't depend on the file system, and brings together
    // duplicates from assets that are both cached and on disk.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string& p : paths)
        if (auto a = LoadTyped(type, p, true)) out.push_back(std::move(a));
    return out;
}

// Releases file assets that only the cache still holds, shown by a use count of 1, and returns how
// many. An asset held by another cached asset counts 2 until that one goes, so it may take a
// further call to release it.
int Resources::UnloadUnusedAssets() {
    int n = 0;
    auto& cache = S().cache;
    for (auto it = cache.begin(); it != cache.end();) {
        // Assets made in code have no file to come back from; keep them.
        if (it->second.fromFile && it->second.asset.use_count() == 1) {
            // erase returns the next entry, so the walk goes on without using the removed one.
            it = cache.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

// Also drops assets made in code, which must then be added again. Registered loaders stay, and
// assets still held elsewhere live on.
void Resources::ClearCache() { S().cache.clear(); }

} // namespace engine
