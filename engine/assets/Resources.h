#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

// Assets by resource path, relative to the content folder and without extension
// ("CarTemplates/Hatch" → content/CarTemplates/Hatch.json). Loaded once and cached; asset types
// register a loader for their file extensions. Paths that leave the content folder are refused.
class Resources {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& resourcePath, const std::filesystem::path& file)>;

    // One asset, or nullptr (logged) when missing or unreadable.
    template <typename T> static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadTyped(typeid(T), path, true));
    }
    // Like Load, but a missing asset is not an error.
    template <typename T> static std::shared_ptr<T> TryLoad(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadTyped(typeid(T), path, false));
    }
    // Every asset of the type directly under a folder (and below it when recursive), by path order.
    template <typename T> static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder, bool recursive = false) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAllTyped(typeid(T), folder, recursive))
            if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }

    template <typename T> static void RegisterLoader(std::vector<std::string> extensions, Loader loader) {
        RegisterLoaderTyped(typeid(T), std::move(extensions), std::move(loader));
    }
    static void RegisterLoaderTyped(std::type_index type, std::vector<std::string> extensions, Loader loader);

    // Makes an asset made in code loadable under a path (replaces a cached one).
    template <typename T> static void Add(const std::string& path, std::shared_ptr<T> asset) {
        AddTyped(typeid(T), path, std::move(asset));
    }
    static void AddTyped(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset);

    // Drops cached assets nobody else holds; returns how many went.
    static int UnloadUnusedAssets();
    // Forgets every cached asset (tests, content reloads).
    static void ClearCache();

    // Content folder (see Paths::ContentPath).
    static std::filesystem::path ContentRoot();
    // File inside the content folder for a relative path with extension; empty when the path is unsafe.
    static std::filesystem::path ResolveFile(const std::string& relativeFile);
    static bool Exists(const std::string& relativeFile);
    // The text of a file inside the content folder; false, logged with the reason, when it cannot be read.
    static bool ReadText(const std::string& relativeFile, std::string& out);
    // Reads "<path>.json"; false (logged, naming the file) when missing or malformed.
    static bool ReadJson(const std::string& path, nlohmann::json& out);

private:
    static std::shared_ptr<Asset> LoadTyped(std::type_index type, const std::string& path, bool required);
    static std::vector<std::shared_ptr<Asset>> LoadAllTyped(std::type_index type, const std::string& folder, bool recursive);
};

} // namespace engine
