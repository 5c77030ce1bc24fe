#pragma once

// The one real SDL window with its OpenGL context that a test program draws into,
// opened on first use (under Xvfb here) and kept until the program ends.
namespace testing_support {

constexpr int TestWindowWidth = 1024;
constexpr int TestWindowHeight = 768;

// Opens the window, GLEW, DevIL and the bitmap font once; fails the test if it cannot.
void ensureGlWindow();

// RGB of the picture last drawn, at window column x, row y counted from the bottom.
// Every game frame ends with a swap; Mesa's software renderer swaps by copying, so the
// back buffer still holds the frame just shown (its front buffer reads back empty).
struct Pixel {
    int r, g, b;
};
Pixel readPixel(int x, int y);
bool anyPixelInRect(int x0, int y0, int x1, int y1, bool (*match)(const Pixel&));

} // namespace testing_support
