#pragma once

// Reads the drawn overlay back: where a text of one colour landed on the window.

#include "support/gl_window.h"

#include "scene/gl.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace shell_test {

// Overlay space spans -100 .. 100 on both axes; window rows count from the bottom.
inline int overlayColumn(float x)
{
    return static_cast<int>(std::lround((x + 100.0f) / 200.0f * testing_support::TestWindowWidth));
}
inline int overlayRow(float y)
{
    return static_cast<int>(std::lround((y + 100.0f) / 200.0f * testing_support::TestWindowHeight));
}

// The bounding box of the pixels of one colour inside a window rectangle.
struct Ink {
    bool found = false;
    int left = 0, bottom = 0, right = 0, top = 0;
};

template <class Match> Ink inkIn(int x0, int y0, int x1, int y1, Match match)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, testing_support::TestWindowWidth);
    y1 = std::min(y1, testing_support::TestWindowHeight);
    Ink ink;
    if (x1 <= x0 || y1 <= y0)
        return ink;
    const int w = x1 - x0, h = y1 - y0;
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            if (!match(testing_support::Pixel{p[0], p[1], p[2]}))
                continue;
            if (!ink.found) {
                ink = Ink{true, x0 + x, y0 + y, x0 + x, y0 + y};
            } else {
                ink.left = std::min(ink.left, x0 + x);
                ink.right = std::max(ink.right, x0 + x);
                ink.bottom = std::min(ink.bottom, y0 + y);
                ink.top = std::max(ink.top, y0 + y);
            }
        }
    }
    return ink;
}

template <class Match> Ink inkAnywhere(Match match)
{
    return inkIn(0, 0, testing_support::TestWindowWidth, testing_support::TestWindowHeight, match);
}

// The text colours, exactly: the scene's lit, textured surfaces never reach them.
inline bool isWhite(const testing_support::Pixel& p)
{
    return p.r == 255 && p.g == 255 && p.b == 255;
}
inline bool isRed(const testing_support::Pixel& p)
{
    return p.r == 255 && p.g == 0 && p.b == 0;
}
inline bool isStatusBlue(const testing_support::Pixel& p)
{
    return std::abs(p.r - 128) <= 1 && std::abs(p.g - 128) <= 1 && p.b == 255;
}

} // namespace shell_test
