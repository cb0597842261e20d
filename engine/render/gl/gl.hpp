// The OpenGL ES 3.0 API as the backend uses it (Mesa's libGLESv2, dispatched to the current
// context by libglvnd).
#pragma once

#include <GLES3/gl3.h>
