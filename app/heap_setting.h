#pragma once

// Called once at start-up, before the window opens: keeps the large buffers that the
// OpenGL driver allocates and frees in every frame inside the C library's heap. False
// when the C library refused a setting (the game runs as before then).
bool keepFrameBuffersInHeap();
