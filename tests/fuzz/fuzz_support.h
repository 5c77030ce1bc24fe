#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What every harness shares: a private folder for the files the readers open,
// and a standard error that swallows the readers' messages (a bad input is the normal
// case here, and printing each would slow the run to a crawl). Sanitizer and libFuzzer
// reports do not go through std::cerr and still show.
namespace fuzz_support {

// Makes a fresh folder (removed at exit) and silences std::cerr; call once, from
// LLVMFuzzerInitialize. The working folder stays: libFuzzer reads its corpus through it.
void enterScratchFolder();
// Writes the input to a file of that name in the scratch folder and returns its full path.
std::string writeInput(const std::string& name, const uint8_t* data, size_t size);

// What a content file's name may stand for on disk.
enum InputKind : int32_t {
    InputRegular = 0,   // a regular file holding the input
    InputOverLimit = 1, // a sparse regular file that starts with the input and is one byte past the limit
    InputPipe = 2,      // a named pipe nobody writes to
    InputFolder = 3,    // a folder
    InputEndless = 4,   // a link to /dev/zero
};
// Puts something at that name in the scratch folder: an input whose first byte is one of
// the kinds from InputOverLimit to InputEndless makes that kind, with the rest as content;
// any other input is a regular file of all its bytes. Returns the kind; path gets the full
// path and content the bytes a reader sees when the kind is InputRegular.
InputKind writeInputOfAnyKind(const std::string& name, const uint8_t* data, size_t size, int64_t limit,
                              std::string& path, std::string& content);

} // namespace fuzz_support
