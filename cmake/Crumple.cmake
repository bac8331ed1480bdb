# Helpers shared by the layer and test folders.

# Headers nearly every file includes, compiled once per target: the JSON library and the
# component registration templates dominate compile times otherwise.
# Above the assets layer the codec for asset fields comes with them.
function(crumple_pch TARGET)
  set(assets "${CMAKE_SOURCE_DIR}/engine/assets/FieldCodec.h")
  if("${TARGET}" MATCHES "^engine_(math|core|platform)$")
    set(assets)
  endif()
  target_precompile_headers(${TARGET} PRIVATE
    <string> <vector> <memory> <functional> <map> <unordered_map> <algorithm>
    <nlohmann/json.hpp>
    "${CMAKE_SOURCE_DIR}/engine/core/SceneObject.h"
    "${CMAKE_SOURCE_DIR}/engine/core/Transform.h"
    "${CMAKE_SOURCE_DIR}/engine/core/TypeBuilder.h"
    ${assets})
endfunction()

# The engine's subsystems, bottom first; each is the library engine_<name> (see engine/).
set(CRUMPLE_ENGINE_SUBSYSTEMS math core platform assets input physics render audio prefs tween ui)

# A layer library from every source file under DIR (new files are picked up on the next build).
# NO_PCH leaves out the shared precompiled headers (they include the core's and the assets').
function(crumple_layer NAME DIR)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${DIR}/*.cpp" "${DIR}/*.c")
  if(NOT srcs)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_empty.cpp")
    file(WRITE "${stub}" "// ${NAME} has no sources yet\n")
    set(srcs "${stub}")
  endif()
  add_library(${NAME} STATIC ${srcs})
  target_include_directories(${NAME} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_compile_options(${NAME} PRIVATE ${CRUMPLE_WARNINGS})
  if(NOT "NO_PCH" IN_LIST ARGN)
    crumple_pch(${NAME})
  endif()
endfunction()

# Links the layers whole, so components that only register themselves are never dropped.
# Every link to a layer goes through here, so the feature is the same on every path. "engine"
# stands for all of the engine's subsystem libraries.
function(crumple_link_layers TARGET)
  get_target_property(kind ${TARGET} TYPE)
  set(scope PRIVATE)
  if(kind STREQUAL "STATIC_LIBRARY")
    set(scope PUBLIC)
  endif()
  set(layers "")
  foreach(layer IN LISTS ARGN)
    if(layer STREQUAL "engine")
      foreach(sub IN LISTS CRUMPLE_ENGINE_SUBSYSTEMS)
        list(APPEND layers engine_${sub})
      endforeach()
    else()
      list(APPEND layers ${layer})
    endif()
  endforeach()
  foreach(layer IN LISTS layers)
    target_link_libraries(${TARGET} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
  endforeach()
endfunction()
