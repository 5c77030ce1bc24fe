/*
 * Paints the game's tile, item, character and tower textures procedurally and saves them to a
 * folder. Each texture function builds an Image and reshapes its colours with shade callbacks. A
 * callback maps a coordinate (s, t) in 0..1 and the current colour to a new colour. Shapes are
 * then laid over the image with paint, so later paints cover earlier ones. Tile textures share
 * tileBase and its edge band, while item and character textures take their regions from the
 * layouts in texturelayout.h.
 */
#include "contenttextures.h"

#include "texturebuilder.h"
#include "texturelayout.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace content {

namespace {

constexpr float pi = 3.14159265358979323846f;
// Square sizes in pixels for each kind of texture; only the tower uses its own 128 by 256.
constexpr int tileTextureSize = 128;
constexpr int itemTextureSize = 256;
constexpr int testTextureSize = 64;

// The tile mesh shows texture 0.06..0.94 on its top and the outer band on
// its bevel and sides.
constexpr float tileEdgeBand = 0.06f;

// True when the point lies within band of any side: with band 0.06, (0.03, 0.5) and (0.5, 0.97)
// are inside it and (0.5, 0.5) is not.
bool inEdgeBand(float s, float t, float band) {
    return s < band || s > 1.0f - band || t < band || t > 1.0f - band;
}

// Noisy flat colour with the edge band and a faint groove just inside it.
Image tileBase(Color face, Color edge, float roughness, std::uint32_t seed) {
    Image image(tileTextureSize, tileTextureSize, face);
    image.shade([&](float s, float t, Color) {
        // grain is centred on zero, so roughness sets how far a pixel brightens or darkens; the
        // face gets twice the edge band's roughness.
        const float grain = fractalNoise(s, t, 4, 4, seed) - 0.5f;
        if (inEdgeBand(s, t, tileEdgeBand)) {
            return scaled(edge, 1.0f + roughness * grain);
        }
        // A second ring 0.025 wide sits just inside the band: at s = 0.07 the point misses the
        // 0.06 band but falls inside 0.085, so the face colour drops to 82% there.
        const float groove = inEdgeBand(s, t, tileEdgeBand + 0.025f) ? 0.82f : 1.0f;
        return scaled(face, groove * (1.0f + roughness * 2.0f * grain));
    });
    return image;
}

Image stoneTexture() {
    Image image = tileBase({0.58f, 0.57f, 0.54f}, {0.40f, 0.39f, 0.37f}, 0.22f, 11);
    const Color crack{0.38f, 0.37f, 0.35f};
    // Cracks are thin lines painted at partial strength over the grain; the first two meet at
    // (0.34, 0.6) and form one bent crack.
    image.paint(thickLine(0.18f, 0.72f, 0.34f, 0.6f, 0.006f), crack, 0.8f);
    image.paint(thickLine(0.34f, 0.6f, 0.41f, 0.64f, 0.005f), crack, 0.8f);
    image.paint(thickLine(0.66f, 0.22f, 0.78f, 0.33f, 0.005f), crack, 0.7f);
    return image;
}

Image iceTexture() {
    Image image = tileBase({0.72f, 0.87f, 0.98f}, {0.52f, 0.70f, 0.88f}, 0.08f, 23);
    const Color shine{1.0f, 1.0f, 1.0f};
    // Glossy streaks running diagonally across the top.
    image.paint(thickLine(0.12f, 0.3f, 0.55f, 0.88f, 0.05f), shine, 0.45f);
    image.paint(thickLine(0.3f, 0.14f, 0.86f, 0.86f, 0.025f), shine, 0.55f);
    image.paint(thickLine(0.6f, 0.12f, 0.88f, 0.5f, 0.035f), shine, 0.35f);
    // All three crack lines touch the point (0.4, 0.7), so they branch out from one spot.
    const Color crack{0.95f, 0.98f, 1.0f};
    image.paint(thickLine(0.2f, 0.78f, 0.4f, 0.7f, 0.006f), crack, 0.9f);
    image.paint(thickLine(0.4f, 0.7f, 0.48f, 0.55f, 0.006f), crack, 0.9f);
    image.paint(thickLine(0.4f, 0.7f, 0.62f, 0.74f, 0.005f), crack, 0.9f);
    return image;
}

// A belt with an arrow pointing toward growing t; each conveyor tile turns
// its texture coordinates so the arrow points along its travel.
Image conveyorTexture() {
    Image image = tileBase({0.22f, 0.23f, 0.25f}, {0.30f, 0.30f, 0.32f}, 0.1f, 37);
    constexpr int ridges = 8;
    image.shade([](float s, float t, Color current) {
        // phase is the fractional part of t * 8, which gives eight dark ridges: at t = 0.26, t * 8
        // = 2.08 and phase 0.08 < 0.22 darkens the pixel; at t = 0.3 phase is 0.4 and the colour
        // stays.
        const float phase = t * ridges - std::floor(t * ridges);
        // Ridges stay between the rails (s 0.16..0.84) and off the edge band.
        const bool onBelt = s > 0.16f && s < 0.84f && !inEdgeBand(s, t, tileEdgeBand);
        return onBelt && phase < 0.22f ? scaled(current, 0.7f) : current;
    });
    const Color rail{0.58f, 0.59f, 0.62f};
    // Rails fill the strips from the edge band to s = 0.16 and from s = 0.84, covering any ridges
    // shaded there.
    image.paint(rectangle(tileEdgeBand, tileEdgeBand, 0.16f, 1.0f - tileEdgeBand), rail);
    image.paint(rectangle(0.84f, tileEdgeBand, 1.0f - tileEdgeBand, 1.0f - tileEdgeBand), rail);
    // Four bolts per rail, at t = 0.18, 0.39, 0.60 and 0.81.
    for (int i = 0; i < 4; ++i) {
        const float t = 0.18f + 0.21f * i;
        image.paint(disc(0.11f, t, 0.02f), {0.36f, 0.36f, 0.38f});
        image.paint(disc(0.89f, t, 0.02f), {0.36f, 0.36f, 0.38f});
    }
    // The arrow is a shaft from t = 0.14 to 0.54 and a head with its tip at t = 0.88; grow widens
    // every side and pushes the tip out by 1.4 × grow.
    auto arrow = [](float grow) {
        return unite(rectangle(0.4f - grow, 0.14f - grow, 0.6f + grow, 0.54f),
                     polygon({0.2f - grow * 1.6f, 0.5f - grow, 0.8f + grow * 1.6f, 0.5f - grow,
                              0.5f, 0.88f + grow * 1.4f}));
    };
    // The widened dark arrow goes down first and the yellow one over it, so a dark rim about 0.035
    // wide is left as an outline.
    image.paint(arrow(0.035f), {0.08f, 0.08f, 0.08f});
    image.paint(arrow(0.0f), {1.0f, 0.8f, 0.12f});
    return image;
}

Image magnetTexture() {
    Image image = tileBase({0.5f, 0.51f, 0.54f}, {0.4f, 0.41f, 0.44f}, 0.12f, 41);
    // Red and grey stripes round the edge.
    image.shade([](float s, float t, Color current) {
        // Only the ring between 0.012 and 0.1 from the edge is striped; the outermost sliver and
        // everything inside keep their colour.
        if (!inEdgeBand(s, t, tileEdgeBand + 0.04f) || inEdgeBand(s, t, 0.012f)) {
            return current;
        }
        // Stripes follow s + t and so run diagonally, 12 periods per unit, each red for its first
        // half: s + t = 0.03 gives 0.36 (red), while s + t = 0.05 gives 0.6 (unchanged).
        const float stripe = (s + t) * 12.0f;
        return stripe - std::floor(stripe) < 0.5f ? Color{0.75f, 0.1f, 0.1f} : current;
    });
    const Color red{0.86f, 0.1f, 0.09f};
    const Color steel{0.86f, 0.87f, 0.9f};
    // The rectangle removes everything from t = 0.46 on, so the bow is the half ring at smaller t,
    // and the legs carry on from t = 0.46.
    const Shape bow = subtract(ring(0.5f, 0.46f, 0.12f, 0.3f), rectangle(0.0f, 0.46f, 1.0f, 1.0f));
    const Shape legs = unite(rectangle(0.2f, 0.46f, 0.38f, 0.74f), rectangle(0.62f, 0.46f, 0.8f, 0.74f));
    const Shape tips = unite(rectangle(0.2f, 0.74f, 0.38f, 0.86f), rectangle(0.62f, 0.74f, 0.8f, 0.86f));
    const Shape body = unite(bow, unite(legs, tips));
    // The outline is the body shifted by 0.022 in four directions; painted dark before the body,
    // only a rim of that width stays visible.
    const Shape outline = [body](float s, float t) {
        constexpr float reach = 0.022f;
        return body(s, t) || body(s + reach, t) || body(s - reach, t) || body(s, t + reach) ||
               body(s, t - reach);
    };
    image.paint(outline, {0.12f, 0.12f, 0.14f});
    image.paint(unite(bow, legs), red);
    image.paint(tips, steel);
    return image;
}

Image saveTileTexture() {
    Image image = tileBase({0.2f, 0.62f, 0.3f}, {0.12f, 0.4f, 0.18f}, 0.14f, 53);
    const Color mark{0.96f, 1.0f, 0.94f};
    // A ring with a check mark whose two strokes meet at (0.46, 0.38).
    image.paint(ring(0.5f, 0.5f, 0.27f, 0.33f), mark);
    image.paint(thickLine(0.35f, 0.52f, 0.46f, 0.38f, 0.045f), mark);
    image.paint(thickLine(0.46f, 0.38f, 0.67f, 0.66f, 0.045f), mark);
    return image;
}

Image testTexture() {
    Image image(testTextureSize, testTextureSize, {0.75f, 0.75f, 0.75f});
    constexpr int checks = 8;
    image.shade([](float s, float t, Color current) {
        // Summing the two cell indices gives a checkerboard: (0.2, 0.1) lies in cells 1 and 0, the
        // sum 1 is odd, so that pixel takes the darker grey.
        const int cell = static_cast<int>(s * checks) + static_cast<int>(t * checks);
        return cell % 2 == 0 ? current : Color{0.68f, 0.68f, 0.68f};
    });
    return image;
}

Shape swatchBand(float s0, float t0, float s1, float t1) { return rectangle(s0, t0, s1, t1); }

Image boosterTexture() {
    const auto& layout = boosterLayout;
    const Color coil{0.98f, 0.78f, 0.12f};
    // The left half keeps the coil colour; the right half (s 0.5..1) is cut along t into four
    // quarter bands of flat colour.
    Image image(itemTextureSize, itemTextureSize, coil);
    image.paint(swatchBand(0.5f, 0.0f, 1.0f, 0.25f), {0.24f, 0.24f, 0.26f});
    image.paint(swatchBand(0.5f, 0.25f, 1.0f, 0.5f), {0.62f, 0.63f, 0.66f});
    image.paint(swatchBand(0.5f, 0.5f, 1.0f, 0.75f), coil);
    image.paint(swatchBand(0.5f, 0.75f, 1.0f, 1.0f), {1.0f, 0.5f, 0.1f});
    // Pad top: hazard ring round an orange centre with chevrons.
    const UvBox pad = layout.padTop;
    // Centre and half-width of the pad-top box from boosterLayout; half is measured along s alone.
    const float cs = (pad.s0 + pad.s1) * 0.5f, ct = (pad.t0 + pad.t1) * 0.5f;
    const float half = (pad.s1 - pad.s0) * 0.5f;
    image.paint(swatchBand(pad.s0, pad.t0, pad.s1, pad.t1), {0.1f, 0.1f, 0.1f});
    image.paint(
        [=](float s, float t) {
            const float angle = std::atan2(t - ct, s - cs);
            const float d = std::hypot(s - cs, t - ct);
            // atan2 spans ±pi, so stripe covers 16 periods round the circle and the half test
            // colours 16 segments, only between 66% and 97% of half from the centre.
            const float stripe = angle / (2.0f * pi) * 16.0f;
            return d > half * 0.66f && d < half * 0.97f && stripe - std::floor(stripe) < 0.5f;
        },
        coil);
    image.paint(disc(cs, ct, half * 0.62f), {1.0f, 0.45f, 0.08f});
    // Two chevrons, one just below the centre and one above it; each is a V 0.72 × half wide, with
    // its point at base + 0.26 × half.
    for (float rise : {-0.16f, 0.06f}) {
        const float base = ct + rise * half;
        image.paint(polygon({cs - half * 0.36f, base, cs, base + half * 0.26f, cs + half * 0.36f,
                             base, cs + half * 0.36f, base - half * 0.14f, cs,
                             base + half * 0.12f, cs - half * 0.36f, base - half * 0.14f}),
                    {1.0f, 0.97f, 0.85f});
    }
    return image;
}

Image beaconTexture() {
    const auto& layout = beaconLayout;
    Image image(tileTextureSize, tileTextureSize, {0.1f, 0.36f, 0.15f});
    // Flat swatches on the right half: grey for t 0.25..0.5 and pale green for t 0.5..1; the rest
    // keeps the dark green fill.
    image.paint(swatchBand(0.5f, 0.25f, 1.0f, 0.5f), {0.82f, 0.84f, 0.86f});
    image.paint(swatchBand(0.5f, 0.5f, 1.0f, 1.0f), {0.78f, 1.0f, 0.78f});
    constexpr int stripes = 8;
    const UvBox pole = layout.pole;
    // Inside the pole's s range, t is cut into eight equal bands of alternating white and green: t
    // = 0.3 gives band 2, which is even, so white.
    image.shade([&](float s, float t, Color current) {
        if (s < pole.s0 || s > pole.s1) {
            return current;
        }
        const int band = static_cast<int>(t * stripes);
        return band % 2 == 0 ? Color{0.96f, 0.98f, 0.96f} : Color{0.15f, 0.7f, 0.3f};
    });
    return image;
}

// Position on a character's body in face coordinates: x is degrees around
// from the front (-z) scaled by the cosine of the height angle, y is the
// height angle in degrees (0 at the widest ring, 90 at the top).
struct FacePoint {
    float x;
    float y;
};

// t from 0 to bodyTop maps to latitude -90..90, and s from 0 to 1 maps to -180..180 degrees
// around; at t = 0.75 × bodyTop the latitude is 45, so s = 0.75 (90 around) becomes x ≈ 63.6.
FacePoint facePoint(float s, float t, float bodyTop) {
    const float latitude = (t / bodyTop - 0.5f) * 180.0f;
    const float around = (s - 0.5f) * 360.0f;
    return {around * std::cos(latitude * pi / 180.0f), latitude};
}

// A shape drawn in face coordinates, restricted to the body part of the texture.
Shape onFace(Shape shape, float bodyTop) {
    // Points above bodyTop lie in the swatch part of the texture and never match.
    return [shape = std::move(shape), bodyTop](float s, float t) {
        if (t > bodyTop) {
            return false;
        }
        const FacePoint p = facePoint(s, t, bodyTop);
        return shape(p.x, p.y);
    };
}

Image enemyTexture() {
    const auto& layout = enemyLayout;
    Image image(itemTextureSize, itemTextureSize, {0.8f, 0.08f, 0.06f});
    const float top = layout.bodyTop;
    image.shade([top](float s, float t, Color current) {
        if (t > top) {
            return current;
        }
        // The noise is taken over t / top so blotches spread over the body part alone; where it
        // exceeds 0.58, the colour moves 55% toward the dark red.
        const float blotch = fractalNoise(s, t / top, 6, 3, 71);
        const Color dark{0.45f, 0.02f, 0.03f};
        Color c = blotch > 0.58f ? mix(current, dark, 0.55f) : current;
        // Brightness rises from 70% at t = 0 to full at t = top.
        return scaled(c, 0.7f + 0.3f * t / top);
    });
    // Above the body sit two flat swatches, each 0.25 wide in s: a pale one and a dark one.
    image.paint(swatchBand(0.0f, top, 0.25f, 1.0f), {0.93f, 0.88f, 0.72f});
    image.paint(swatchBand(0.25f, top, 0.5f, 1.0f), {0.22f, 0.03f, 0.04f});
    const Color black{0.04f, 0.02f, 0.02f};
    const Color glow{1.0f, 0.93f, 0.45f};
    // side mirrors each feature across x = 0 in face coordinates, which gives two eyes and two
    // brows.
    for (float side : {1.0f, -1.0f}) {
        // Eyes with their inner top corner cut away for a scowl.
        const Shape cut = polygon({side * 6, 22, side * 34, 31, side * 34, 60, side * 6, 60});
        // Layers in order: a black ellipse 13 by 10, a glowing one 2 units smaller with the cut
        // removed, a black pupil shifted toward the middle, and a brow from x = 4 to 32 rising
        // from y = 27 to 38.
        image.paint(onFace(ellipse(side * 19, 24, 13, 10), top), black);
        image.paint(onFace(subtract(ellipse(side * 19, 24, 11, 8), cut), top), glow);
        image.paint(onFace(disc(side * 16, 22, 3.5f), top), black);
        image.paint(onFace(thickLine(side * 4, 27, side * 32, 38, 3.0f), top), black);
    }
    // A wide dark mouth centred 6 degrees below the widest ring.
    image.paint(onFace(ellipse(0, -6, 26, 10), top), black);
    // Seven upper teeth at x = -21..21, step 7, point down from y = 3 to -4; seven lower teeth,
    // shifted 3.5 sideways, point up from y = -15 to -9.
    for (int k = -3; k <= 3; ++k) {
        const float x = k * 7.0f;
        image.paint(onFace(polygon({x - 3.2f, 3, x + 3.2f, 3, x, -4}), top), {0.97f, 0.95f, 0.88f});
        image.paint(onFace(polygon({x + 0.3f, -15, x + 6.7f, -15, x + 3.5f, -9}), top),
                    {0.97f, 0.95f, 0.88f});
    }
    return image;
}

Image playerTexture() {
    const auto& layout = playerLayout;
    const Color skin{0.98f, 0.5f, 0.72f};
    Image image(itemTextureSize, itemTextureSize, skin);
    const float top = layout.bodyTop;
    image.shade([top, skin](float s, float t, Color current) {
        if (t > top) {
            return current;
        }
        const FacePoint p = facePoint(s, t, top);
        const float speckle = fractalNoise(s, t / top, 8, 2, 89) - 0.5f;
        // Paler belly at the front, a little darker toward the ground.
        const float front = std::cos(std::fmin(std::fabs(p.x), 90.0f) * pi / 180.0f);
        // The belly band peaks at y = -20 and fades out 45 degrees either side: at x = 0, y = -20
        // belly is 1, and the skin moves 70% toward the pale pink.
        const float belly = std::fmax(0.0f, front) * std::fmax(0.0f, 1.0f - std::fabs(p.y + 20.0f) / 45.0f);
        Color c = mix(skin, {1.0f, 0.86f, 0.9f}, 0.7f * belly);
        // Brightness runs from 78% at the base to 100% at bodyTop, and speckle changes it by at
        // most ±3%.
        return scaled(c, (0.78f + 0.22f * t / top) * (1.0f + 0.06f * speckle));
    });
    image.paint(swatchBand(0.0f, top, 0.25f, 1.0f), {0.98f, 0.98f, 0.97f});
    image.paint(swatchBand(0.25f, top, 0.5f, 1.0f), {0.05f, 0.04f, 0.1f});
    const Color mouth{0.42f, 0.06f, 0.2f};
    // The ring centred at y = 26 with radii 21..26 loses everything from y = 12 up, which leaves
    // its lower arc as a smile.
    image.paint(onFace(subtract(ring(0, 26, 21, 26), rectangle(-90, 12, 90, 90)), top), mouth);
    for (float side : {1.0f, -1.0f}) {
        // Cheeks at x = ±30, painted at 0.7 strength.
        image.paint(onFace(ellipse(side * 30, 10, 7, 4.5f), top), {1.0f, 0.36f, 0.5f}, 0.7f);
    }
    return image;
}

// Sandstone bricks that wrap around the column and repeat upward.
Image towerTexture() {
    constexpr int width = 128;
    constexpr int height = 256;
    constexpr int courses = 32;
    constexpr int bricksPerCourse = 4;
    constexpr float mortar = 0.12f;
    Image image(width, height, {0.78f, 0.66f, 0.48f});
    image.shade([](float s, float t, Color) {
        // 32 courses of 4 bricks, with odd rows shifted half a brick. Trace: t = 0.05 gives course
        // 1.6, row 1 and shift 0.5; s = 0.1 then gives brick 0.9, column 0, fraction 0.9 and up =
        // 0.6, so the pixel is brick, not mortar.
        const float course = t * courses;
        const int row = static_cast<int>(course);
        const float shift = (row % 2 == 0) ? 0.0f : 0.5f;
        float brick = s * bricksPerCourse + shift;
        // The modulo wraps the half brick that spills past s = 1 back to column 0, so it shares
        // that brick's tone across the seam.
        const int column = static_cast<int>(std::floor(brick)) % bricksPerCourse;
        brick -= std::floor(brick);
        const float up = course - row;
        const Color sand{0.78f, 0.66f, 0.48f};
        // Mortar is the lowest 0.24 of each course plus the first 0.12 of each brick.
        if (up < mortar * 2.0f || brick < mortar) {
            return Color{0.48f, 0.43f, 0.37f};
        }
        // Noise sampled at the brick's centre gives each brick a single tone, and grain adds
        // variation from pixel to pixel.
        const float tone = valueNoise((column + 0.5f) / bricksPerCourse, (row + 0.5f) / courses,
                                      courses, 97);
        const float grain = fractalNoise(s, t, 8, 3, 101) - 0.5f;
        return scaled(sand, 0.82f + 0.3f * tone + 0.18f * grain);
    });
    return image;
}

}  // namespace

void writeAllTextures(const std::string& folder) {
    // Called before the array below, whose initialisers run every texture function.
    startImageLibrary();
    const std::pair<const char*, Image> textures[] = {
        {"test.png", testTexture()},         {"stone.png", stoneTexture()},
        {"ice.png", iceTexture()},           {"conveyor.png", conveyorTexture()},
        {"magnet.png", magnetTexture()},     {"savetile.png", saveTileTexture()},
        {"booster.png", boosterTexture()},   {"beacon.png", beaconTexture()},
        {"enemy.png", enemyTexture()},       {"player.png", playerTexture()},
        {"tower.jpg", towerTexture()},
    };
    // Each image is saved under its file name inside folder; tower.jpg is the one JPEG.
    for (const auto& [file, image] : textures) {
        image.save(folder + "/" + file);
    }
}

}  // namespace content
