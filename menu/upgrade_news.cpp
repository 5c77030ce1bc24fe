/*
 * Shows the launcher's news once on the title screen. The start of the file is read and split into
 * lines, and each line is fitted to the bitmap font's characters and to the screen width. The file
 * is then removed so it does not show again. A missing file gives empty news and no problem; a
 * file that cannot be read gives its problem and is not removed.
 */
#include "menu/upgrade_news.h"

#include "assets/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// The printable ASCII the game's bitmap font draws.
constexpr char NewsFirstPrintable = ' ';
constexpr char NewsLastPrintable = '~';
constexpr char NewsUnprintable = '?';
// Where a cut line ends.
const std::string NewsCutMark = "...";

std::string shownNewsLine(const std::string& line)
{
    std::string text;
    for (char c : line)
        text += (c >= NewsFirstPrintable && c <= NewsLastPrintable) ? c : NewsUnprintable;
    // The cut keeps the line at the limit: with 96 columns, 93 characters and then "...".
    if (text.size() > UpgradeNewsMaxColumns)
        text = text.substr(0, UpgradeNewsMaxColumns - NewsCutMark.size()) + NewsCutMark;
    return text;
}
}

UpgradeNews takeUpgradeNews(const std::string& path)
{
    UpgradeNews news;
    const FileRead file = readFileStart(path, UpgradeNewsMaxBytes);
    if (file.missing())
        return news;
    if (!file.read) {
        news.problem = path + ": " + file.refusal("news file");
        return news;
    }
    size_t start = 0;
    while (start < file.contents.size()) {
        size_t end = file.contents.find('\n', start);
        if (end == std::string::npos)
            end = file.contents.size();
        std::string line = file.contents.substr(start, end - start);
        // A carriage return is dropped, so a file with CRLF line ends shows no '?' at the end of
        // each line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line of only spaces and tabs is left out like an empty one.
        if (line.find_first_not_of(" \t") != std::string::npos) {
            // When a seventh line that is not blank is found, the sixth line shown becomes "..."
            // to mark the cut, and reading stops.
            if (news.lines.size() == UpgradeNewsMaxLines) {
                news.lines.back() = NewsCutMark;
                break;
            }
            news.lines.push_back(shownNewsLine(line));
        }
        start = end + 1;
    }
    // Removed even when no line was kept, for example from a file of only blank lines.
    if (std::remove(path.c_str()) != 0)
        news.problem = path + ": cannot remove the news file once shown (" + std::strerror(errno) + ")";
    return news;
}
