#include "scene/text.h"

#include "scene/gl.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>

void drawText(float x, float y, const char* format, ...)
{
    char text[MaxTextLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    glPushMatrix();
    glRasterPos2f(x, y);
    for (const char* c = text; *c != '\0'; ++c)
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, static_cast<unsigned char>(*c));
    glPopMatrix();
}
