/*
 * Lets a serialized field hold a shared asset by storing its resource path, which Resources turns
 * back into the asset on load.
 */
#pragma once
#include <memory>
#include <type_traits>

#include "engine/assets/Asset.h"
#include "engine/assets/Resources.h"
#include "engine/core/FieldCodec.h"

namespace engine {

// A field holding a shared asset is written as its resource path ("Materials/Glass") or null.
template <typename T> struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Load(std::shared_ptr<T>& v, const nlohmann::json& j, LoadContext& ctx, const std::string& f) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) {
            ctx.Error(f, "expected an asset path");
            return;
        }
        // A path that can't be loaded is reported and leaves v as it was; only an explicit null
        // clears it.
        auto asset = Resources::TryLoad<T>(j.get<std::string>());
        if (!asset) {
            ctx.Error(f, "no asset at \"" + j.get<std::string>() + "\"");
            return;
        }
        v = std::move(asset);
    }
    static void Save(const std::shared_ptr<T>& v, nlohmann::json& j, SaveContext&) {
        // An asset without a path can't be found again by a load, so it is written as null.
        if (v && !v->path().empty()) j = v->path();
        else j = nullptr;
    }
    static void Remap(std::shared_ptr<T>&, const CopyContext&) {}
};

} // namespace engine
