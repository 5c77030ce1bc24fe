/*
 * Paints float RGB images and saves them through DevIL. Shapes are predicates over texture
 * coordinates s, t in [0,1], built by the shape makers and combined with unite and subtract.
 * Image::paint blends a colour into each texel in proportion to how much of that texel the shape
 * covers. Image::shade replaces each texel with a function of its centre point and current colour.
 * valueNoise and fractalNoise supply tiling noise from a hashed lattice, for use in shaders.
 * startImageLibrary sets up DevIL, which has to be initialized before save hands it the byte rows.
 */
#include "texturebuilder.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace content {

namespace {

// Sub-samples per texel side when painting shapes.
constexpr int subSamples = 4;
constexpr int rgbChannels = 3;
constexpr int jpegQuality = 92;
constexpr float maxByte = 255.0f;

std::uint8_t toByte(float channel) {
    const float clamped = std::clamp(channel, 0.0f, 1.0f);
    // Channels are clamped to [0,1] and rounded, so 0.5 becomes lround(127.5) = 128.
    return static_cast<std::uint8_t>(std::lround(clamped * maxByte));
}

// A deterministic mix of seed, x and y through multiplies, a rotate and xor-shifts; the same
// inputs always give the same value.
std::uint32_t hashCell(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float cellValue(int x, int y, int period, std::uint32_t seed) {
    // The double modulo wraps negative indices too: x = -1 with period 4 gives -1 + 4 = 3, and 3 %
    // 4 = 3. This wrapping makes the noise tile with the given period.
    const int wrappedX = ((x % period) + period) % period;
    const int wrappedY = ((y % period) + period) % period;
    // The low 16 bits are scaled into [0,1].
    return static_cast<float>(hashCell(wrappedX, wrappedY, seed) & 0xFFFFu) / 65535.0f;
}

float smoothStep(float x) { return x * x * (3.0f - 2.0f * x); }

}  // namespace

Color mix(Color a, Color b, float amount) {
    return {a.r + (b.r - a.r) * amount, a.g + (b.g - a.g) * amount, a.b + (b.b - a.b) * amount};
}

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Shape disc(float centreS, float centreT, float radius) {
    return ellipse(centreS, centreT, radius, radius);
}

Shape ellipse(float centreS, float centreT, float radiusS, float radiusT) {
    return [=](float s, float t) {
        const float ds = (s - centreS) / radiusS, dt = (t - centreT) / radiusT;
        return ds * ds + dt * dt <= 1.0f;
    };
}

Shape ring(float centreS, float centreT, float innerRadius, float outerRadius) {
    return [=](float s, float t) {
        const float d = std::hypot(s - centreS, t - centreT);
        return d >= innerRadius && d <= outerRadius;
    };
}

Shape rectangle(float s0, float t0, float s1, float t1) {
    return [=](float s, float t) { return s >= s0 && s <= s1 && t >= t0 && t <= t1; };
}

Shape polygon(std::vector<float> corners) {
    // Even-odd crossing test on flat (s, t) pairs. j starts at the last corner, so the closing
    // edge from the last corner back to the first is included.
    return [corners = std::move(corners)](float s, float t) {
        bool inside = false;
        const size_t count = corners.size() / 2;
        for (size_t i = 0, j = count - 1; i < count; j = i++) {
            const float si = corners[2 * i], ti = corners[2 * i + 1];
            const float sj = corners[2 * j], tj = corners[2 * j + 1];
            if ((ti > t) != (tj > t) && s < (sj - si) * (t - ti) / (tj - ti) + si) {
                inside = !inside;
            }
        }
        return inside;
    };
}

Shape thickLine(float s0, float t0, float s1, float t1, float halfWidth) {
    return [=](float s, float t) {
        const float ds = s1 - s0, dt = t1 - t0;
        const float lengthSquared = ds * ds + dt * dt;
        // The point is projected onto the segment and the position along it is clamped to [0,1],
        // which gives the stroke rounded ends. A zero-length segment tests the distance from (s0,
        // t0), which makes a disc.
        float along = lengthSquared > 0.0f ? ((s - s0) * ds + (t - t0) * dt) / lengthSquared : 0.0f;
        along = std::clamp(along, 0.0f, 1.0f);
        return std::hypot(s - (s0 + along * ds), t - (t0 + along * dt)) <= halfWidth;
    };
}

Shape unite(Shape a, Shape b) {
    return [a, b](float s, float t) { return a(s, t) || b(s, t); };
}

Shape subtract(Shape a, Shape b) {
    return [a, b](float s, float t) { return a(s, t) && !b(s, t); };
}

Image::Image(int width, int height, Color fill)
    : columns(width), rows(height), texels(static_cast<size_t>(width) * height, fill) {}

Color Image::at(int x, int y) const { return texels[static_cast<size_t>(y) * columns + x]; }

void Image::set(int x, int y, Color c) { texels[static_cast<size_t>(y) * columns + x] = c; }

void Image::paint(const Shape& shape, Color color, float opacity) {
    // 16 sub-samples per texel; for example, 8 covered samples blend in at half the given opacity.
    constexpr float samplesPerTexel = subSamples * subSamples;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            // A coarse look first (corners, edge middles, centre: half a
            // texel apart, so no painted stroke slips between them); only
            // texels on a shape's border need every sub-sample.
            int coarseInside = 0;
            for (int cy = 0; cy <= 2; ++cy) {
                for (int cx = 0; cx <= 2; ++cx) {
                    // Samples fall at texel offsets 0, 0.5 and 1 in each direction, converted to
                    // s, t by dividing by the image size.
                    coarseInside += shape((x + cx * 0.5f) / columns, (y + cy * 0.5f) / rows) ? 1 : 0;
                }
            }
            constexpr int coarseSamples = 9;
            if (coarseInside == 0) {
                continue;
            }
            if (coarseInside == coarseSamples) {
                set(x, y, mix(at(x, y), color, opacity));
                continue;
            }
            int covered = 0;
            for (int sy = 0; sy < subSamples; ++sy) {
                for (int sx = 0; sx < subSamples; ++sx) {
                    const float s = (x + (sx + 0.5f) / subSamples) / columns;
                    const float t = (y + (sy + 0.5f) / subSamples) / rows;
                    covered += shape(s, t) ? 1 : 0;
                }
            }
            if (covered > 0) {
                set(x, y, mix(at(x, y), color, opacity * covered / samplesPerTexel));
            }
        }
    }
}

void Image::shade(const std::function<Color(float s, float t, Color current)>& shader) {
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            set(x, y, shader((x + 0.5f) / columns, (y + 0.5f) / rows, at(x, y)));
        }
    }
}

void Image::save(const std::string& path) const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(texels.size() * rgbChannels);
    for (const Color& c : texels) {
        bytes.push_back(toByte(c.r));
        bytes.push_back(toByte(c.g));
        bytes.push_back(toByte(c.b));
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    const bool stored =
        ilTexImage(static_cast<ILuint>(columns), static_cast<ILuint>(rows), 1, rgbChannels, IL_RGB,
                   IL_UNSIGNED_BYTE, bytes.data()) == IL_TRUE;
    // The buffer starts with the bottom row.
    ilRegisterOrigin(IL_ORIGIN_LOWER_LEFT);
    // Saving is skipped if storing the pixels failed, and the DevIL error is read before the image
    // is deleted.
    const bool saved = stored && ilSaveImage(path.c_str()) == IL_TRUE;
    const ILenum error = ilGetError();
    ilDeleteImages(1, &image);
    if (!saved) {
        std::fprintf(stderr, "vertigon-content: DevIL cannot save %s (error 0x%x)\n", path.c_str(),
                     static_cast<unsigned>(error));
        std::exit(EXIT_FAILURE);
    }
}

float valueNoise(float s, float t, int period, std::uint32_t seed) {
    // With s in [0,1] the lattice spans period cells. Because cellValue wraps, s = 1 meets s = 0
    // without a seam. For example, period 4 and s = 0.3 give x = 1.2, x0 = 1 and fx =
    // smoothStep(0.2) = 0.104.
    const float x = s * period, y = t * period;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = smoothStep(x - x0), fy = smoothStep(y - y0);
    const float bottom = cellValue(x0, y0, period, seed) +
                         (cellValue(x0 + 1, y0, period, seed) - cellValue(x0, y0, period, seed)) * fx;
    const float top = cellValue(x0, y0 + 1, period, seed) +
                      (cellValue(x0 + 1, y0 + 1, period, seed) - cellValue(x0, y0 + 1, period, seed)) * fx;
    return bottom + (top - bottom) * fy;
}

float fractalNoise(float s, float t, int basePeriod, int octaves, std::uint32_t seed) {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    int period = basePeriod;
    for (int octave = 0; octave < octaves; ++octave) {
        // Each octave doubles the period, halves the weight and uses the next seed. Dividing by
        // the summed weights keeps the result in [0,1]; for example, 3 octaves divide by 1 + 0.5 +
        // 0.25 = 1.75.
        sum += weight * valueNoise(s, t, period, seed + static_cast<std::uint32_t>(octave));
        total += weight;
        weight *= 0.5f;
        period *= 2;
    }
    return sum / total;
}

void startImageLibrary() {
    // Sets the lower-left origin, allows existing files to be overwritten, and fixes the JPEG
    // quality that save uses.
    ilInit();
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    ilEnable(IL_FILE_OVERWRITE);
    ilSetInteger(IL_JPG_QUALITY, jpegQuality);
}

}  // namespace content
