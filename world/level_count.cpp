#include "world/level_count.h"

#include <cctype>
#include <iostream>

namespace {
// A count is quoted in its message up to this many digits; a file of nothing but digits
// must not make the message as long as the file.
constexpr size_t MaxQuotedDigits = 40;

bool isDigit(int c)
{
    return c != std::char_traits<char>::eof() && std::isdigit(static_cast<unsigned char>(c)) != 0;
}
}

int32_t readLevelCount(std::istream& in, const std::string& fileName)
{
    std::string problem;
    const int32_t count = readLevelCountKeepingProblem(in, problem);
    if (!problem.empty())
        std::cerr << fileName << ": " << problem << "\n";
    return count;
}

int32_t readLevelCountKeepingProblem(std::istream& in, std::string& problem)
{
    problem.clear();
    // The digits are read one by one rather than extracted as an int: an extraction fails
    // on a count beyond the int range, and such a count must be cut like any other.
    in >> std::ws;
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-')
        negative = in.get() == '-';
    std::string digits;
    int64_t count = 0;
    while (isDigit(in.peek())) {
        const char c = static_cast<char>(in.get());
        if (digits.empty() && c == '0')
            continue; // leading zeros say nothing
        if (digits.size() < MaxQuotedDigits)
            digits += c;
        else if (digits.size() == MaxQuotedDigits)
            digits += "...";
        if (count <= MaxLevels)
            count = count * 10 + (c - '0');
    }
    if (negative || count == 0)
        return 0;
    if (count > MaxLevels) {
        problem = digits + " levels is more than a tower can hold; loading the first " + std::to_string(MaxLevels);
        return MaxLevels;
    }
    return static_cast<int32_t>(count);
}
