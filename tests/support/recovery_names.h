#pragma once

#include <cctype>
#include <string>

// Whether a file in recovery/ is a copy of `level`: "level001.map.20261217-103015", or with
// "-2", "-3" ... for later copies within the same second, followed by `suffix`.
inline bool isRecoveryCopyName(const std::string& file, const std::string& level, const std::string& suffix = "")
{
    auto digits = [&file](size_t at, size_t count) {
        if (at + count > file.size())
            return false;
        for (size_t i = at; i < at + count; ++i) {
            if (std::isdigit(static_cast<unsigned char>(file[i])) == 0)
                return false;
        }
        return true;
    };
    constexpr size_t DateDigits = 8, TimeDigits = 6;
    const std::string start = level + ".";
    if (file.compare(0, start.size(), start) != 0 || file.size() < start.size() + suffix.size())
        return false;
    size_t at = start.size();
    if (!digits(at, DateDigits) || at + DateDigits >= file.size() || file[at + DateDigits] != '-' ||
        !digits(at + DateDigits + 1, TimeDigits))
        return false;
    at += DateDigits + 1 + TimeDigits;
    // The number of a later copy within the same second.
    if (at < file.size() && file[at] == '-' && digits(at + 1, 1)) {
        ++at;
        while (at < file.size() && std::isdigit(static_cast<unsigned char>(file[at])) != 0)
            ++at;
    }
    return file.compare(at, std::string::npos, suffix) == 0;
}
