/*
 * Opens one SDL window with an OpenGL context on the first call and readies GLEW, the game's
 * drawing hooks, DevIL and GLUT for every later test, and a static flag makes later calls return
 * at once. readPixel and anyPixelInRect read the back buffer, so they need the window open and a
 * frame drawn first.
 */
#include "support/gl_window.h"

#include "scene/gl.h"
#include "scene/gl_drawing.h"

#define ILUT_USE_OPENGL
#include <IL/il.h>
#include <IL/ilut.h>
#include <GL/freeglut.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace testing_support {

namespace {
constexpr int OpenAttempts = 5;

// Stops the whole test program: nothing after this could draw.
[[noreturn]] void cannotDraw(const char* what, const char* why)
{
    std::fprintf(stderr, "test window: %s: %s\n", what, why);
    std::abort();
}
}

void ensureGlWindow()
{
    static bool open = false;
    if (open)
        return;
    // A busy X server now and then refuses a connection; try again before giving up.
    SDL_Surface* screen = nullptr;
    // Each failed try shuts SDL down and waits 200 ms so that the next SDL_Init starts fresh, for
    // at most five tries.
    for (int attempt = 0; attempt < OpenAttempts && screen == nullptr; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            screen = SDL_SetVideoMode(TestWindowWidth, TestWindowHeight, 0, SDL_OPENGL);
        if (screen == nullptr) {
            SDL_Quit();
            SDL_Delay(200);
        }
    }
    if (screen == nullptr)
        cannotDraw("cannot open an OpenGL window", SDL_GetError());
    // glewInit needs the current context that SDL_SetVideoMode made, so it must come after the
    // window.
    if (glewInit() != GLEW_OK)
        cannotDraw("cannot start GLEW", "glewInit failed");
    installGlDrawing();
    ilInit();
    ilutRenderer(ILUT_OPENGL);
    int argc = 1;
    char name[] = "vertigon-test";
    char* argv[] = {name, nullptr};
    // GLUT is started only once per program, with a one-name argument list of its own.
    if (!glutGet(GLUT_INIT_STATE))
        glutInit(&argc, argv);
    glViewport(0, 0, TestWindowWidth, TestWindowHeight);
    open = true;
}

Pixel readPixel(int x, int y)
{
    unsigned char rgb[3] = {0, 0, 0};
    glReadBuffer(GL_BACK);
    // An alignment of 1 lets the 3-byte RGB pixels come back with no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return Pixel{rgb[0], rgb[1], rgb[2]};
}

bool anyPixelInRect(int x0, int y0, int x1, int y1, bool (*match)(const Pixel&))
{
    // The rectangle leaves out x1 and y1: (10, 20, 13, 22) reads 3 x 2 = 6 pixels, 18 bytes,
    // scanned row by row from the bottom.
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0)
        return false;
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        if (match(Pixel{rgb[i], rgb[i + 1], rgb[i + 2]}))
            return true;
    }
    return false;
}

} // namespace testing_support
