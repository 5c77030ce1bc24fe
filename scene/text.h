#pragma once

// Longest text drawText shows; longer texts are cut.
constexpr int MaxTextLength = 1023;

// One printf-formatted line in GLUT's 18-point Helvetica, its base line starting at
// (x, y) of the current coordinate system, in the current colour.
void drawText(float x, float y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same in GLUT's 12-point Helvetica, for figures that stay on screen beside the play.
void drawSmallText(float x, float y, const char* format, ...) __attribute__((format(printf, 3, 4)));
