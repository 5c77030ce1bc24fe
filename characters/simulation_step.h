#pragma once

// The physics runs in steps of this many seconds of game time, whatever the frame rate,
// so a route that can be crossed on one machine can be crossed on every machine.
constexpr float SimulationStep = 1.0f / 120.0f;
