#include "scene/eye_point.h"

#include "scene/gl.h"

#include <cmath>

namespace {
constexpr int MatrixSize = 16;
// Column-major: element (row, column) of an OpenGL matrix.
double at(const GLdouble* m, int row, int column)
{
    return m[column * 4 + row];
}
}

Vector3 eyeInModelSpace()
{
    GLdouble m[MatrixSize];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The eye is the model point that the matrix takes to the origin: solve A p = -t
    // with A the upper 3 x 3 and t the translation (Cramer's rule; a camera's matrix is
    // never singular, and a singular one leaves the eye at the origin).
    const double a = at(m, 0, 0), b = at(m, 0, 1), c = at(m, 0, 2);
    const double d = at(m, 1, 0), e = at(m, 1, 1), f = at(m, 1, 2);
    const double g = at(m, 2, 0), h = at(m, 2, 1), i = at(m, 2, 2);
    const double tx = -at(m, 0, 3), ty = -at(m, 1, 3), tz = -at(m, 2, 3);
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (det == 0.0)
        return Vector3{};
    const double x = (tx * (e * i - f * h) - b * (ty * i - f * tz) + c * (ty * h - e * tz)) / det;
    const double y = (a * (ty * i - f * tz) - tx * (d * i - f * g) + c * (d * tz - ty * g)) / det;
    const double z = (a * (e * tz - ty * h) - b * (d * tz - ty * g) + tx * (d * h - e * g)) / det;
    return Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}
