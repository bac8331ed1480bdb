#pragma once
// The field codecs together with the codec for asset references (meshes, materials, clips,
// fonts ... named by resource path), which need the resource loader of this layer.
#include "engine/assets/AssetCodec.h"
#include "engine/core/FieldCodec.h"
