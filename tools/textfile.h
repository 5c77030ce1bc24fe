// Writing the plain-text content files.
#pragma once

#include <string>

namespace content {

// Writes text to path byte for byte; exits with a message when it cannot.
void writeTextFile(const std::string& path, const std::string& text);

}  // namespace content
