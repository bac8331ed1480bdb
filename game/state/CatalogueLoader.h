#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/Resources.h"
#include "engine/core/SerializationContext.h"

// Makes a catalogue record type loadable by resource path from "<path>.json". The record is a
// data asset with a Fields visitor. A malformed file logs an error naming it and loads nothing;
// a bad field logs the file and the field and keeps that field's default, the rest loads.
template <typename T> bool RegisterCatalogueLoader() {
    engine::Resources::RegisterLoader<T>({".json"}, [](const std::string& path, const std::filesystem::path&) -> std::shared_ptr<engine::Asset> {
        nlohmann::json doc;
        if (!engine::Resources::ReadJson(path, doc)) return nullptr;
        auto record = std::make_shared<T>();
        engine::LoadContext ctx(path + ".json");
        engine::LoadRecord(*record, doc, ctx);
        return record;
    });
    return true;
}
