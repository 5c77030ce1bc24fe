#pragma once

// How far two pictures of the same size (RGB rows, as readWindow gives them) are apart.

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace testing_support {

struct PictureDiff {
    long differingPixels = 0; // pixels where any channel differs
    int largestStep = 0;      // the largest difference of one channel, in levels of 0..255
    long firstPixel = -1;     // index of the first differing pixel, row by row from the bottom
};

inline PictureDiff comparePictures(const std::vector<unsigned char>& before, const std::vector<unsigned char>& after)
{
    PictureDiff diff;
    for (size_t i = 0; i + 2 < before.size() && i + 2 < after.size(); i += 3) {
        int step = 0;
        for (size_t c = 0; c < 3; ++c)
            step = std::max(step, std::abs(before[i + c] - after[i + c]));
        if (step == 0)
            continue;
        if (diff.firstPixel < 0)
            diff.firstPixel = static_cast<long>(i / 3);
        ++diff.differingPixels;
        diff.largestStep = std::max(diff.largestStep, step);
    }
    return diff;
}

inline std::ostream& operator<<(std::ostream& out, const PictureDiff& diff)
{
    return out << diff.differingPixels << " pixels differ, by up to " << diff.largestStep
               << " levels, the first at pixel " << diff.firstPixel;
}

} // namespace testing_support
