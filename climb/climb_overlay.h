#pragma once

#include <string>

class Game;

// Where the climb's own texts stand, shared by the climb, a practice and the chapter cards so
// that a practice's clock and goal stand where the climb's do.
// The clock in the top-right corner, its right end this far in.
constexpr float ClockRight = 99.0f;
constexpr float ClockY = 95.0f;
// In gold, so that it never reads as one of the white state texts or help lines.
constexpr float ClockRed = 1.0f;
constexpr float ClockGreen = 0.85f;
constexpr float ClockBlue = 0.4f;
// The goal under "GET READY!"; in the help, below its last key line.
constexpr float GoalY = -10.0f;
constexpr float HelpGoalX = -80.0f;
constexpr float HelpGoalY = 25.0f;

// A line of the overlay centred on the window's middle at height y.
void drawCentredText(const Game& game, float y, const std::string& text);
