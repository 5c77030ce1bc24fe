/*
 * Keeps the installed drawing as an unowned pointer, which is null until one is installed.
 */
#include "scene/drawing.h"

namespace {
Drawing* installed = nullptr;
}

void installDrawing(Drawing* drawing)
{
    installed = drawing;
}

Drawing* installedDrawing()
{
    return installed;
}
