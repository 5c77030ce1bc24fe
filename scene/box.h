#pragma once

#include "scene/vector3.h"

#include <limits>

// An axis-aligned box: every point whose coordinates lie between min and max. A box with
// min above max on any axis holds nothing; a new box is such an empty box.
struct Box {
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    Vector3 min{Infinity, Infinity, Infinity};
    Vector3 max{-Infinity, -Infinity, -Infinity};
};

// The box that holds every point: for what cannot be bounded.
constexpr Box EverywhereBox{{-Box::Infinity, -Box::Infinity, -Box::Infinity},
                            {Box::Infinity, Box::Infinity, Box::Infinity}};

// True when the box holds no point.
bool isEmpty(const Box& box);
// The smallest box holding both; uniting with an empty box changes nothing.
Box unite(const Box& a, const Box& b);
// The box grown to hold the point.
void include(Box& box, const Vector3& point);
// The box moved by offset; an empty box stays empty.
Box shifted(const Box& box, const Vector3& offset);
// The box that holds `box` moved by every offset that `offsets` holds: what a mesh covers
// when it is drawn at any point of a span. Empty when either is.
Box swept(const Box& box, const Box& offsets);
// Distance from the origin to the box's farthest corner: a sphere of this radius about the
// origin holds the box however it is turned. 0 for an empty box.
float reachFromOrigin(const Box& box);
