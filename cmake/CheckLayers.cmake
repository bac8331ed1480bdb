cmake_minimum_required(VERSION 3.25)
# Fails when a file of one engine subsystem includes a subsystem it may not depend on.
#   cmake -DSOURCE_DIR=<repo> -DSTAMP=<file> -P CheckLayers.cmake
# The engine's order, top to bottom (a row does not include its neighbours):
#   ui -> input, physics, render, audio, prefs, tween -> assets -> platform -> core -> math
set(allowed_math "")
set(allowed_core "math")
set(allowed_platform "core;math")
set(allowed_assets "platform;core;math")
set(middle "assets;platform;core;math")
foreach(sub input physics render audio prefs tween)
  set(allowed_${sub} "${middle}")
endforeach()
set(allowed_ui "input;physics;render;audio;prefs;tween;${middle}")
# Known exception, kept until it is broken: the core registers fields and loads scene and
# template files through the assets' codecs (TypeBuilder, PersistentEvent, SceneManager,
# SceneObject::Instantiate).
list(APPEND allowed_core "assets")

set(problems "")
foreach(sub math core platform assets input physics render audio prefs tween ui)
  file(GLOB_RECURSE files "${SOURCE_DIR}/engine/${sub}/*.h" "${SOURCE_DIR}/engine/${sub}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"engine/[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*\"engine/([a-z]+)/.*" "\\1" target "${line}")
      if(NOT target STREQUAL sub AND NOT target IN_LIST allowed_${sub})
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
        string(APPEND problems "  ${rel}: ${sub} may not include ${target} (${line})\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "engine includes against the layer order:\n${problems}")
endif()
file(WRITE "${STAMP}" "engine layers checked\n")
