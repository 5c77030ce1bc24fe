#pragma once

#include <cstdint>
#include <istream>
#include <string>

// The most levels a world file may name; a larger count is a damaged file, and loading
// it whole would only exhaust the memory.
constexpr int32_t MaxLevels = 10000;
// How much of a world file is read: far more than any count with its leading whitespace.
// A longer count is cut to MaxLevels anyway.
constexpr int64_t WorldFileReadBytes = 64 * 1024;

// The level count at the start of a world file: one decimal integer after any whitespace,
// anything after it ignored. No number, or a negative one, gives 0 levels; a count above
// MaxLevels, however many digits it has, is cut to MaxLevels with a line on standard error
// naming fileName.
int32_t readLevelCount(std::istream& in, const std::string& fileName);
// The same, with the line it would say (without the file name) given back in problem
// instead, empty when the count needed no cut.
int32_t readLevelCountKeepingProblem(std::istream& in, std::string& problem);
