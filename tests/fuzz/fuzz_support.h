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

} // namespace fuzz_support
