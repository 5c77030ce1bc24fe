// Procedural RGB images written through DevIL.
//
// Texel rows run bottom to top: row 0 is texture coordinate t = 0, which is
// the bottom of the picture once saved (DevIL's lower-left origin).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace content {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

Color mix(Color a, Color b, float amount);
Color scaled(Color c, float k);

// A point test in texture space (s to the right, t upward, both 0..1).
using Shape = std::function<bool(float s, float t)>;

Shape disc(float centreS, float centreT, float radius);
Shape ellipse(float centreS, float centreT, float radiusS, float radiusT);
Shape ring(float centreS, float centreT, float innerRadius, float outerRadius);
Shape rectangle(float s0, float t0, float s1, float t1);
// Convex or concave polygon given as s0, t0, s1, t1, ...
Shape polygon(std::vector<float> corners);
// Band of the given half width around the segment a-b.
Shape thickLine(float s0, float t0, float s1, float t1, float halfWidth);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);

class Image {
public:
    Image(int width, int height, Color fill);

    int width() const { return columns; }
    int height() const { return rows; }

    Color at(int x, int y) const;
    void set(int x, int y, Color c);

    // Covers the shape with colour, antialiased by sub-sampling each texel.
    void paint(const Shape& shape, Color color, float opacity = 1.0f);
    // Recolours every texel from its centre's (s, t) and current colour.
    void shade(const std::function<Color(float s, float t, Color current)>& shader);

    // Saves through DevIL; the file type follows the extension (.png, .jpg).
    void save(const std::string& path) const;

private:
    int columns;
    int rows;
    std::vector<Color> texels;
};

// Smooth value noise in [0, 1] that wraps around with the given period in
// both directions; the same seed always gives the same pattern.
float valueNoise(float s, float t, int period, std::uint32_t seed);
// Several octaves of valueNoise, still wrapping.
float fractalNoise(float s, float t, int basePeriod, int octaves, std::uint32_t seed);

// Starts DevIL for writing; call once before saving images.
void startImageLibrary();

}  // namespace content
