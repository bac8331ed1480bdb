# Helpers shared by the layer and test folders.

# Headers nearly every file includes: the JSON library and the component registration templates
# dominate compile times otherwise. Each set (KIND) is compiled once and reused by every target:
#   core    below the assets layer
#   assets  above it, with the codec for asset fields
#   tests   the assets' set plus GoogleTest, with the test programs' flags
function(crumple_pch_headers OUT KIND)
  set(headers
    <string> <vector> <memory> <functional> <map> <unordered_map> <algorithm>
    <nlohmann/json.hpp>
    "${CMAKE_SOURCE_DIR}/engine/core/SceneObject.h"
    "${CMAKE_SOURCE_DIR}/engine/core/Transform.h"
    "${CMAKE_SOURCE_DIR}/engine/core/TypeBuilder.h")
  if(NOT KIND STREQUAL "core")
    list(APPEND headers "${CMAKE_SOURCE_DIR}/engine/assets/FieldCodec.h")
  endif()
  if(KIND STREQUAL "tests")
    list(APPEND headers <gtest/gtest.h>)
  endif()
  set(${OUT} ${headers} PARENT_SCOPE)
endfunction()

# The library crumple_pch_KIND only compiles the precompiled headers KIND, with the flags its
# users build with: GCC takes a header compiled elsewhere only when the flags that shape it
# (optimisation, language standard, predefined macros) are the same, and -Winvalid-pch says so.
function(crumple_pch_holder KIND)
  set(holder crumple_pch_${KIND})
  set(src "${CMAKE_BINARY_DIR}/${holder}.cpp")
  file(CONFIGURE OUTPUT "${src}" CONTENT "// Compiles the shared precompiled headers (${KIND}).\n")
  add_library(${holder} OBJECT "${src}")
  target_include_directories(${holder} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_compile_options(${holder} PRIVATE ${CRUMPLE_WARNINGS})
  target_link_libraries(${holder} PRIVATE nlohmann_json::nlohmann_json)
  crumple_pch_headers(headers ${KIND})
  target_precompile_headers(${holder} PRIVATE ${headers})
endfunction()

# Gives TARGET the precompiled headers KIND. OWN compiles them for TARGET alone, for a target
# whose libraries predefine macros of their own (SDL's _REENTRANT) that a shared header lacks.
function(crumple_pch TARGET KIND)
  if("OWN" IN_LIST ARGN)
    crumple_pch_headers(headers ${KIND})
    target_precompile_headers(${TARGET} PRIVATE ${headers})
  else()
    target_precompile_headers(${TARGET} REUSE_FROM crumple_pch_${KIND})
  endif()
endfunction()

# The engine's subsystems, bottom first; each is the library engine_<name> (see engine/).
set(CRUMPLE_ENGINE_SUBSYSTEMS math core platform assets input physics render audio prefs tween ui)

# A layer library from every source file under DIR (new files are picked up on the next build).
# NO_PCH leaves out the shared precompiled headers (they include the core's and the assets');
# OWN_PCH compiles them for this library alone (see crumple_pch).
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
  set(kind assets)
  if("${NAME}" MATCHES "^engine_(core|platform)$")
    set(kind core)
  endif()
  if("OWN_PCH" IN_LIST ARGN)
    crumple_pch(${NAME} ${kind} OWN)
  elseif(NOT "NO_PCH" IN_LIST ARGN)
    crumple_pch(${NAME} ${kind})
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
