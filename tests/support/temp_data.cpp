/*
 * Makes a unique temporary folder with mkdtemp, moves the working folder into it, and on
 * destruction moves back and deletes it. The read, write and copy helpers resolve paths against
 * the root rather than the current working folder.
 */
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

TempDataDir::TempDataDir()
{
    previous = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "vertigon-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the new folder's name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    root = pattern;
    fs::create_directories(fs::path(root) / "data");
    fs::current_path(root);
}

TempDataDir::~TempDataDir()
{
    std::error_code ignored;
    // The error_code forms keep the destructor from throwing, and a failure leaves the folder
    // behind.
    fs::current_path(previous, ignored);
    // Owner permissions are added back on the root and data/ first, so a test that took them away
    // does not stop remove_all.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(fs::path(root) / "data", fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

void TempDataDir::write(const std::string& relative, const std::string& text) const
{
    const fs::path file = fs::path(root) / relative;
    // Missing parent folders are made, so a path such as "data/levels/a.txt" needs no setup.
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string TempDataDir::read(const std::string& relative) const
{
    std::ifstream in(fs::path(root) / relative, std::ios::binary);
    // A missing file opens a failed stream and gives an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool TempDataDir::exists(const std::string& relative) const
{
    return fs::exists(fs::path(root) / relative);
}

void TempDataDir::copyShippedData() const
{
    // Files a test already wrote under the same names are replaced by the shipped ones.
    fs::copy(fs::path(VERTIGON_SOURCE_DIR) / "data", fs::path(root) / "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void TempDataDir::copyShippedSounds() const
{
    // Only the top level of data/ is scanned, and the extension must match ".wav" exactly.
    for (const auto& entry : fs::directory_iterator(fs::path(VERTIGON_SOURCE_DIR) / "data")) {
        if (entry.path().extension() == ".wav")
            fs::copy_file(entry.path(), fs::path(root) / "data" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    }
}

} // namespace testing_support
