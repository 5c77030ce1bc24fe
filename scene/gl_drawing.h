#pragma once

// Installs the OpenGL drawing of meshes, levels and the tower for every render that
// follows; the game and the picture tests call it once they have a GL context.
void installGlDrawing();
