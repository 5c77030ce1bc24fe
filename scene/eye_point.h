#pragma once

#include "scene/vector3.h"

// Where the camera stands in the space the current model-view matrix draws in: what a
// drawing routine needs to put its nearest parts first.
Vector3 eyeInModelSpace();
