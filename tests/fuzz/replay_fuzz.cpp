// The replay reader: whatever stands at the replay's name (a file of any bytes, one far over
// the limit, a named pipe, a folder, an endless device), it returns at once, with a
// recording only from a regular file within the limit, and otherwise one line saying why.
// A recording read is written back as text that reads as the same recording, and its cursor
// walks its steps without reading past its runs.
#include "fuzz_support.h"
#include "replay/climb_recording.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path;
    std::string content;
    const fuzz_support::InputKind kind =
        fuzz_support::writeInputOfAnyKind("climb.replay", data, size, MaxReplayBytes, path, content);
    const RecordingRead read = readRecording(path);
    if (read.read != read.problem.empty() || read.problem.find('\n') != std::string::npos)
        std::abort();
    if (kind != fuzz_support::InputRegular) {
        if (read.read)
            std::abort();
        return 0;
    }
    // The file as read is the text as parsed.
    if (parseRecording(content).read != read.read)
        std::abort();
    if (!read.read)
        return 0;
    const std::string written = recordingText(read.recording);
    const RecordingRead again = parseRecording(written);
    if (!again.read || recordingText(again.recording) != written)
        std::abort();
    // A bounded walk: a file of a few runs may say millions of steps.
    ReplayCursor cursor(&read.recording);
    constexpr int64_t MostWalked = 100000;
    for (int64_t i = 0; i < MostWalked && !cursor.finished(); ++i) {
        ReplayEvent event;
        while (cursor.nextEvent(event))
            if (event < ReplayEventGiveUp || event > ReplayEventPlaced)
                std::abort();
        if (cursor.inputs().held > ReplayKeysAll || cursor.inputs().pressed > ReplayKeysAll)
            std::abort();
        cursor.advance();
    }
    return 0;
}
