/*
 * Writes a string to a file in binary mode so its bytes go out unchanged, exiting the program with
 * a message if opening, writing or closing fails.
 */
#include "textfile.h"

#include <cstdio>
#include <cstdlib>

namespace content {

void writeTextFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even after a short write, and a failed close is reported before a failed
    // write.
    if (file && std::fclose(file) != 0) {
        std::fprintf(stderr, "vertigon-content: cannot finish %s\n", path.c_str());
        std::exit(EXIT_FAILURE);
    }
    if (!written) {
        std::fprintf(stderr, "vertigon-content: cannot write %s\n", path.c_str());
        std::exit(EXIT_FAILURE);
    }
}

}  // namespace content
