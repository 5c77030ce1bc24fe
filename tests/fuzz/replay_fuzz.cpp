// The replay reader: any bytes are read as a recording or refused with one line, in time
// and memory in proportion to the file; a recording read is written back as the same text,
// and its cursor walks every step without reading past its runs.
#include "fuzz_support.h"
#include "replay/climb_recording.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RecordingRead read = parseRecording(text);
    if (!read.read) {
        if (read.problem.empty() || read.problem.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    const std::string written = recordingText(read.recording);
    const RecordingRead again = parseRecording(written);
    if (!again.read || recordingText(again.recording) != written)
        std::abort();
    // Walks a bounded number of steps: a file of a few runs may say millions.
    ReplayCursor cursor(&read.recording);
    constexpr int64_t MostWalked = 100000;
    for (int64_t i = 0; i < MostWalked && !cursor.finished(); ++i) {
        ReplayEvent event;
        while (cursor.nextEvent(event))
            if (event < ReplayEventGiveUp || event > ReplayEventPlaced)
                std::abort();
        if (cursor.inputs().held > ReplayKeysAll)
            std::abort();
        cursor.advance();
    }
    return 0;
}
