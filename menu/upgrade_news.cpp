#include "menu/upgrade_news.h"

#include "assets/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// The printable ASCII the game's bitmap font draws.
constexpr char FirstPrintable = ' ';
constexpr char LastPrintable = '~';
constexpr char Unprintable = '?';
// Where a cut line ends.
const std::string CutMark = "...";

std::string shown(const std::string& line)
{
    std::string text;
    for (char c : line)
        text += (c >= FirstPrintable && c <= LastPrintable) ? c : Unprintable;
    if (text.size() > UpgradeNewsMaxColumns)
        text = text.substr(0, UpgradeNewsMaxColumns - CutMark.size()) + CutMark;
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
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) {
            if (news.lines.size() == UpgradeNewsMaxLines) {
                news.lines.back() = CutMark;
                break;
            }
            news.lines.push_back(shown(line));
        }
        start = end + 1;
    }
    if (std::remove(path.c_str()) != 0)
        news.problem = path + ": cannot remove the news file once shown (" + std::strerror(errno) + ")";
    return news;
}
