#pragma once

// Longest text drawText shows; longer texts are cut.
constexpr int MaxTextLength = 1023;

// One printf-formatted line in GLUT's 18-point Helvetica, its base line starting at
// (x, y) of the current coordinate system, in the current colour.
void drawText(float x, float y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same in GLUT's 12-point Helvetica, for figures that stay on screen beside the play.
void drawSmallText(float x, float y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The 18-point line with a dark outline a pixel wide all round, so it reads over any tile.
void drawOutlinedText(float x, float y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The overlay spans this many units across the window, whatever its width in pixels.
constexpr float OverlayUnitsAcross = 200.0f;
// How wide a line of the 18-point font is in overlay units, in a window that many pixels wide.
float overlayTextWidth(const char* text, int windowWidth);
