#pragma once

#include <string>

namespace testing_support {

// A fresh temporary folder that becomes the working folder, with a data/ inside,
// as the game expects; the old working folder comes back and the folder is removed
// when it goes out of scope.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::string& path() const { return root; }
    // Writes text to a path relative to the folder (e.g. "data/world.txt").
    void write(const std::string& relative, const std::string& text) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Copies every file of the project's shipped data/ into this data/.
    void copyShippedData() const;
    // Copies the shipped sound effects and music into this data/.
    void copyShippedSounds() const;

private:
    std::string root;
    std::string previous;
};

} // namespace testing_support
