#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/platform/Window.h"

// The contexts pixel tests run on: desktop OpenGL 3.3 core and OpenGL ES 3.0, the phone path.
inline auto AllGraphicsApis() {
    return ::testing::Values(engine::Window::GraphicsApi::OpenGL, engine::Window::GraphicsApi::OpenGLES);
}
inline std::string GraphicsApiName(const ::testing::TestParamInfo<engine::Window::GraphicsApi>& info) {
    return info.param == engine::Window::GraphicsApi::OpenGLES ? "GLES30" : "GL33";
}

namespace engine {
// How test names and messages show a context.
inline void PrintTo(Window::GraphicsApi api, std::ostream* os) { *os << (api == Window::GraphicsApi::OpenGLES ? "GLES 3.0" : "GL 3.3"); }
} // namespace engine
