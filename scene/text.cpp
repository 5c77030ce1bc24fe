/*
 * Draws printf-formatted lines in GLUT bitmap fonts. Each public function gathers its variable
 * arguments and passes them to one helper. The helper formats them into a fixed buffer, optionally
 * draws the line eight more times a pixel off in a dark shade, then draws it once more in the
 * caller's colour. overlayTextWidth turns the 18-point line's pixel width into overlay units.
 */
#include "scene/text.h"

#include "scene/gl.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>

namespace {
// The outline's colour: near black, a shade above the clear colour.
constexpr GLfloat OutlineShade = 0.05f;
// The outline is the line drawn this many pixels off in every direction, under the line.
constexpr int OutlinePixels = 1;

void drawInFont(void* font, float x, float y, bool outlined, const char* format, va_list args)
{
    char text[MaxTextLength + 1];
    // Text longer than MaxTextLength characters is cut there, with room kept for the terminating
    // zero.
    std::vsnprintf(text, sizeof text, format, args);

    glPushMatrix();
    if (outlined) {
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glColor3f(OutlineShade, OutlineShade, OutlineShade);
        for (int dy = -OutlinePixels; dy <= OutlinePixels; ++dy) {
            for (int dx = -OutlinePixels; dx <= OutlinePixels; ++dx) {
                if (dx == 0 && dy == 0)
                    continue;
                // Each pass sets the raster position again, since drawing characters moves it; the
                // colour in effect here, the outline shade, is the one the bitmaps take.
                glRasterPos2f(x, y);
                // An empty bitmap only moves the raster position, by whole pixels.
                glBitmap(0, 0, 0.0f, 0.0f, static_cast<GLfloat>(dx), static_cast<GLfloat>(dy), nullptr);
                for (const char* c = text; *c != '\0'; ++c)
                    glutBitmapCharacter(font, static_cast<unsigned char>(*c));
            }
        }
        // Restored before the next glRasterPos, so the main line, drawn last and on top of the
        // outline, takes the caller's colour.
        glColor4fv(colour);
    }
    glRasterPos2f(x, y);
    for (const char* c = text; *c != '\0'; ++c)
        glutBitmapCharacter(font, static_cast<unsigned char>(*c));
    glPopMatrix();
}
}

void drawText(float x, float y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    drawInFont(GLUT_BITMAP_HELVETICA_18, x, y, false, format, args);
    va_end(args);
}

void drawSmallText(float x, float y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    drawInFont(GLUT_BITMAP_HELVETICA_12, x, y, false, format, args);
    va_end(args);
}

void drawOutlinedText(float x, float y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    drawInFont(GLUT_BITMAP_HELVETICA_18, x, y, true, format, args);
    va_end(args);
}

float overlayTextWidth(const char* text, int windowWidth)
{
    if (windowWidth <= 0)
        return 0.0f;
    const int pixels = glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>(text));
    // For example, 180 pixels in a 900-pixel window give 180 * 200 / 900 = 40 units.
    return static_cast<float>(pixels) * OverlayUnitsAcross / static_cast<float>(windowWidth);
}
