// vertigon-icon: draws the game's menu icon, a tower of three levels with the
// round player on the top one and an enemy below, on a rounded square of
// night sky. The picture is made of shapes in (s, t) space, so every size is
// drawn from the same design; the corners outside the rounded square are
// transparent.
//
//     vertigon-icon SIZE OUT.png
#include "texturebuilder.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using content::Color;
using content::Image;
using content::Shape;

constexpr int smallestSize = 16;
constexpr int largestSize = 1024;
constexpr int rgbaChannels = 4;
constexpr float maxByte = 255.0f;

// The rounded square the icon lives in.
constexpr float frameMargin = 0.03f;
constexpr float frameCornerRadius = 0.17f;

// The tower's shaft runs through the middle of every level.
constexpr float shaftHalfWidth = 0.045f;
constexpr float shaftBottom = 0.1f;
constexpr float shaftTop = 0.93f;

// One level as seen a little from above: a flat top face and a darker front.
struct LevelSlab {
    float centreT;     // height of the top face's front edge
    float halfWidth;   // half the width of the front edge
    Color top;
    Color front;
};

constexpr float slabDepth = 0.07f;      // how far the top face recedes
constexpr float slabSlant = 0.05f;      // sideways shift of the back edge, for depth
constexpr float slabThickness = 0.045f;

Shape roundedSquare(float lo, float hi, float radius) {
    Shape shape = content::unite(content::rectangle(lo + radius, lo, hi - radius, hi),
                                 content::rectangle(lo, lo + radius, hi, hi - radius));
    for (const float s : {lo + radius, hi - radius}) {
        for (const float t : {lo + radius, hi - radius}) {
            shape = content::unite(shape, content::disc(s, t, radius));
        }
    }
    return shape;
}

void paintSlab(Image& image, const LevelSlab& slab) {
    const float left = 0.5f - slab.halfWidth;
    const float right = 0.5f + slab.halfWidth;
    const float t = slab.centreT;
    image.paint(content::polygon({left, t, right, t, right + slabSlant, t + slabDepth,
                                  left + slabSlant, t + slabDepth}),
                slab.top);
    image.paint(content::polygon({left, t - slabThickness, right, t - slabThickness,
                                  right + slabSlant, t - slabThickness + slabDepth * 0.3f,
                                  right + slabSlant, t + slabDepth, right, t, left, t}),
                slab.front);
    // A bright lip along the front edge keeps the levels apart at small sizes.
    image.paint(content::thickLine(left, t, right, t, 0.006f), content::mix(slab.top, {1, 1, 1}, 0.5f));
}

// A round character standing on the level whose front edge is at floorT.
void paintCharacter(Image& image, float centreS, float floorT, float radius, Color body) {
    const float centreT = floorT + slabDepth * 0.45f + radius;
    image.paint(content::ellipse(centreS + 0.01f, floorT + slabDepth * 0.45f, radius * 0.9f, radius * 0.3f),
                {0.0f, 0.0f, 0.0f}, 0.35f);
    image.paint(content::disc(centreS, centreT, radius), content::scaled(body, 0.7f));
    image.paint(content::disc(centreS - radius * 0.12f, centreT + radius * 0.12f, radius * 0.82f), body);
    image.paint(content::disc(centreS - radius * 0.38f, centreT + radius * 0.4f, radius * 0.22f),
                content::mix(body, {1, 1, 1}, 0.75f));
}

Image drawIcon(int size) {
    Image image(size, size, {0, 0, 0});
    // Night sky, lighter toward the summit.
    image.shade([](float s, float t, Color) {
        const Color low{0.07f, 0.09f, 0.24f};
        const Color high{0.22f, 0.36f, 0.66f};
        return content::mix(low, high, std::clamp(0.25f + 0.75f * t - 0.15f * std::fabs(s - 0.5f), 0.0f, 1.0f));
    });

    const Color stone{0.6f, 0.58f, 0.54f};
    image.paint(content::rectangle(0.5f - shaftHalfWidth, shaftBottom, 0.5f + shaftHalfWidth, shaftTop), stone);
    image.paint(content::rectangle(0.5f + shaftHalfWidth * 0.3f, shaftBottom, 0.5f + shaftHalfWidth, shaftTop),
                content::scaled(stone, 0.75f));

    // Bottom to top: plain floor, ice, and the summit's save tiles.
    const std::vector<LevelSlab> levels = {
        {0.2f, 0.4f, {0.55f, 0.52f, 0.46f}, {0.33f, 0.3f, 0.27f}},
        {0.46f, 0.31f, {0.72f, 0.88f, 0.98f}, {0.4f, 0.56f, 0.74f}},
        {0.72f, 0.22f, {0.95f, 0.78f, 0.25f}, {0.62f, 0.46f, 0.1f}},
    };
    for (const LevelSlab& slab : levels) {
        paintSlab(image, slab);
    }
    paintCharacter(image, 0.34f, levels[1].centreT, 0.055f, {0.85f, 0.16f, 0.14f});
    paintCharacter(image, 0.6f, levels[2].centreT, 0.085f, {0.98f, 0.5f, 0.72f});
    return image;
}

// Saves the picture with the rounded square as its alpha channel.
bool saveWithAlpha(const Image& picture, const Image& coverage, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(picture.width()) * picture.height() * rgbaChannels);
    const auto toByte = [](float channel) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * maxByte));
    };
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const Color c = picture.at(x, y);
            bytes.push_back(toByte(c.r));
            bytes.push_back(toByte(c.g));
            bytes.push_back(toByte(c.b));
            bytes.push_back(toByte(coverage.at(x, y).r));
        }
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    const bool stored = ilTexImage(static_cast<ILuint>(picture.width()), static_cast<ILuint>(picture.height()), 1,
                                   rgbaChannels, IL_RGBA, IL_UNSIGNED_BYTE, bytes.data()) == IL_TRUE;
    // The buffer starts with the bottom row.
    ilRegisterOrigin(IL_ORIGIN_LOWER_LEFT);
    const bool saved = stored && ilSaveImage(path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vertigon-icon SIZE OUT.png   (SIZE in pixels, %d to %d)\n", smallestSize,
                     largestSize);
        return EXIT_FAILURE;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || size < smallestSize || size > largestSize) {
        std::fprintf(stderr, "vertigon-icon: the size must be a whole number from %d to %d, not '%s'\n", smallestSize,
                     largestSize, argv[1]);
        return EXIT_FAILURE;
    }
    const int pixels = static_cast<int>(size);

    content::startImageLibrary();
    const Image picture = drawIcon(pixels);
    Image coverage(pixels, pixels, {0, 0, 0});
    coverage.paint(roundedSquare(frameMargin, 1.0f - frameMargin, frameCornerRadius), {1, 1, 1});
    if (!saveWithAlpha(picture, coverage, argv[2])) {
        std::fprintf(stderr, "vertigon-icon: DevIL cannot save %s (error 0x%x)\n", argv[2],
                     static_cast<unsigned>(ilGetError()));
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
