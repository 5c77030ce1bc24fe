#include "scene/text.h"

#include "scene/gl.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>

namespace {
void drawInFont(void* font, float x, float y, const char* format, va_list args)
{
    char text[MaxTextLength + 1];
    std::vsnprintf(text, sizeof text, format, args);

    glPushMatrix();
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
    drawInFont(GLUT_BITMAP_HELVETICA_18, x, y, format, args);
    va_end(args);
}

void drawSmallText(float x, float y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    drawInFont(GLUT_BITMAP_HELVETICA_12, x, y, format, args);
    va_end(args);
}
