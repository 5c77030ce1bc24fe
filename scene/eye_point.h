#pragma once

#include "scene/vector3.h"

// Where the camera stands in the space the current model-view matrix draws in: what tells
// whether a level lies below the eye, or the eye too near a box to test it.
Vector3 eyeInModelSpace();
