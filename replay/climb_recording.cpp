/*
 * Records a climb as runs of held keys and of camera positions, plus presses, events and
 * placements each stamped with its step. It writes the recording as line-based text with floats in
 * hexadecimal, parses that text back while checking every field, and plays it through a cursor one
 * step at a time. The writer puts six header lines in a fixed order, then the runs grouped by
 * kind. The parser insists on the header order but takes body lines in any order. It checks each
 * kind's steps against the step count from the end line. ReplayCursor walks a parsed recording:
 * inputs, nextEvent and placement read the current step, and advance moves to the next.
 */
#include "replay/climb_recording.h"

#include "assets/regular_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char* const MagicWord = "vertigon-replay";
// The position in this array is the ReplayEvent value: writing indexes it by the event, and
// reading casts the index of the matching name back to the event. EventCount must equal the
// array's length.
const char* const EventNames[] = {"giveup", "life", "help", "nohelp"};
constexpr int32_t EventCount = 4;
const char* const SummitWord = "summit";
const char* const UnfinishedWord = "unfinished";
// A field of the file is never longer than this: words, numbers and a fingerprint.
constexpr size_t LongestField = 64;
// Deaths and levels beyond these are no climb of this game.
constexpr int64_t MostDeaths = 1000000;
// The highest respawn level a file may give.
constexpr int64_t MostLevels = 100000;
// Room made at the start of a recording: runs of keys and presses, runs of the chase
// camera (about one a frame while it steers), and events and placements.
constexpr size_t ReservedRuns = 4096;
constexpr size_t ReservedCameraRuns = 16384;
constexpr size_t ReservedEvents = 1024;

// %a writes the exact binary value, and widening float to double is exact, so strtod later reads
// back the same float bit for bit. LongestField bytes is room enough for a double in this form.
std::string hexFloat(float value)
{
    char text[LongestField];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return text;
}

std::string vectorText(const Vector3& v)
{
    return hexFloat(v.x) + " " + hexFloat(v.y) + " " + hexFloat(v.z);
}

// The words of one line, each a view into the line; a line of too many words is refused.
struct Words {
    // Twelve is above the nine words of a place line, the longest line the format has.
    static constexpr size_t Most = 12;
    std::string items[Most];
    size_t count = 0;
    bool tooMany = false;
};

// Space, tab and carriage return all separate words, so CRLF files split the same way. Each word
// is kept to LongestField + 1 characters, so an overlong word still fails the length checks made
// later instead of passing once cut.
Words splitWords(const std::string& line)
{
    Words words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size())
            break;
        const size_t from = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        // A thirteenth word stops the split and marks the line as too long.
        if (words.count == Words::Most) {
            words.tooMany = true;
            return words;
        }
        words.items[words.count++] = line.substr(from, std::min(i - from, LongestField + 1));
    }
    return words;
}

// The whole word must be a base-10 number between least and most inclusive. For example, "12x"
// fails because end does not reach the terminator, and "-1" fails against a least of 0.
bool toInteger(const std::string& word, int64_t least, int64_t most, int64_t& value)
{
    if (word.empty() || word.size() > LongestField)
        return false;
    char* end = nullptr;
    const long long parsed = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || parsed < least || parsed > most)
        return false;
    value = parsed;
    return true;
}

// Accepts the hexadecimal form hexFloat writes, and decimal too. Infinities, NaN and magnitudes
// over 1e30 are refused, so the cast to float always gives a finite value.
bool toFloat(const std::string& word, float& value)
{
    if (word.empty() || word.size() > LongestField)
        return false;
    char* end = nullptr;
    const double parsed = std::strtod(word.c_str(), &end);
    if (*end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > 1e30)
        return false;
    value = static_cast<float>(parsed);
    return true;
}

bool toVector(const Words& words, size_t first, Vector3& v)
{
    return toFloat(words.items[first], v.x) && toFloat(words.items[first + 1], v.y) &&
           toFloat(words.items[first + 2], v.z);
}

RecordingRead refused(size_t line, const std::string& why)
{
    RecordingRead result;
    result.problem = line == 0 ? why : "line " + std::to_string(line) + ": " + why;
    return result;
}
}

// The last held run grows while the mask stays the same. Masks 1, 1, 3 over three steps give runs
// {2, 1} and {1, 3}. A press is kept only when some key went down, stamped with this step's index,
// which is stepCount before the increment at the end.
void ClimbRecording::addStep(uint8_t heldMask, uint8_t pressedMask, const Vector3* camera)
{
    if (held.empty() || held.back().mask != heldMask)
        held.push_back(ReplayKeyRun{0, heldMask});
    ++held.back().count;
    if (pressedMask != 0)
        presses.push_back(ReplayPress{stepCount, pressedMask});
    const bool steers = camera != nullptr;
    // A camera that is not steering is stored as the zero vector, so steps without steering
    // compare equal and share one run.
    const Vector3 where = steers ? *camera : Vector3{};
    // Compared bit for bit: a camera that moved by the least amount is another camera.
    if (cameras.empty() || cameras.back().steers != steers ||
        std::memcmp(&cameras.back().position, &where, sizeof where) != 0)
        cameras.push_back(ReplayCameraRun{0, steers, where});
    ++cameras.back().count;
    ++stepCount;
}

// Only capacity is set; the recording's contents do not change.
void ClimbRecording::reserve()
{
    held.reserve(ReservedRuns);
    presses.reserve(ReservedRuns);
    cameras.reserve(ReservedCameraRuns);
    events.reserve(ReservedEvents);
    placements.reserve(ReservedEvents);
}

// Stamped with stepCount, the index the next addStep will record. A placement added between steps
// therefore belongs to the step recorded next, which is where the cursor finds it.
void ClimbRecording::addPlacement(const Vector3& position, const Vector3& velocity, bool onGround)
{
    placements.push_back(ReplayPlacement{stepCount, position, velocity, onGround});
}

void ClimbRecording::addEvent(ReplayEvent happened)
{
    events.push_back(ReplayStepEvent{stepCount, happened});
}

// The end line carries the step count, and the parser checks every run and stamp against it.
std::string recordingText(const ClimbRecording& r)
{
    std::string text;
    text += std::string(MagicWord) + " " + std::to_string(ReplayFormat) + "\n";
    text += "build " + r.build + "\n";
    text += "tower " + r.tower + "\n";
    text += "start " + vectorText(r.start.position) + " " + hexFloat(r.start.heading) + "\n";
    text += "respawn " + vectorText(r.start.respawnPosition) + " " + std::to_string(r.start.respawnLevel) + " " +
            (r.start.spaceWasDown ? "1" : "0") + " " + std::to_string(r.start.lastTile) + "\n";
    text += "end " + std::to_string(r.steps()) + " " + (r.reachedSummit ? SummitWord : UnfinishedWord) + " " +
            hexFloat(r.seconds) + " " + std::to_string(r.deaths) + "\n";
    for (const ReplayKeyRun& run : r.held)
        text += "held " + std::to_string(run.count) + " " + std::to_string(run.mask) + "\n";
    for (const ReplayPress& press : r.presses)
        text += "press " + std::to_string(press.step) + " " + std::to_string(press.mask) + "\n";
    for (const ReplayCameraRun& run : r.cameras)
        text += "camera " + std::to_string(run.count) + " " + (run.steers ? vectorText(run.position) : "-") + "\n";
    for (const ReplayStepEvent& e : r.events)
        text += "event " + std::to_string(e.step) + " " + EventNames[e.event] + "\n";
    for (const ReplayPlacement& p : r.placements)
        text += "place " + std::to_string(p.step) + " " + vectorText(p.position) + " " + vectorText(p.velocity) +
                (p.onGround ? " 1" : " 0") + "\n";
    return text;
}

// Reads the text into a recording; friends with it to set the step count it says.
struct RecordingText {
    static RecordingRead parse(const std::string& text);
};

RecordingRead parseRecording(const std::string& text)
{
    return RecordingText::parse(text);
}

RecordingRead RecordingText::parse(const std::string& text)
{
    if (text.compare(0, std::strlen(MagicWord), MagicWord) != 0)
        return refused(0, "not a replay file");
    RecordingRead result;
    ClimbRecording& r = result.recording;
    // The header's lines, in this order, then the runs in any order.
    const char* const Header[] = {MagicWord, "build", "tower", "start", "respawn", "end"};
    constexpr size_t HeaderLines = 6;
    // lastPress and lastPlace start at -1 so step 0 is allowed under the strictly increasing
    // checks below. lastEvent starts at 0 and is compared with <, so several events may share a
    // step.
    int64_t steps = 0, heldSteps = 0, cameraSteps = 0;
    int64_t lastPress = -1, lastEvent = 0, lastPlace = -1;
    size_t number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t newline = text.find('\n', at);
        if (newline == std::string::npos)
            newline = text.size();
        const std::string line = text.substr(at, newline - at);
        at = newline + 1;
        ++number;
        const Words w = splitWords(line);
        if (w.tooMany)
            return refused(number, "too many fields");
        // A newline at the very end of the text ends the loop without making a line. A blank line
        // anywhere else refuses the file.
        if (w.count == 0)
            return refused(number, "an empty line");
        const std::string& word = w.items[0];
        if (number <= HeaderLines && word != Header[number - 1])
            return refused(number, std::string("\"") + Header[number - 1] + "\" expected");
        int64_t a = 0, b = 0;
        if (word == MagicWord && number == 1) {
            if (w.count != 2 || !toInteger(w.items[1], 0, INT32_MAX, a))
                return refused(number, "not a replay file");
            if (a != ReplayFormat)
                return refused(0, "a replay of another format (" + w.items[1] + "; this game plays format " +
                                      std::to_string(ReplayFormat) + ")");
        } else if (word == "build" && number == 2) {
            if (w.count != 2 || w.items[1].size() > LongestField)
                return refused(number, "a bad build");
            r.build = w.items[1];
        } else if (word == "tower" && number == 3) {
            if (w.count != 2 || w.items[1].size() > LongestField)
                return refused(number, "a bad tower fingerprint");
            r.tower = w.items[1];
        } else if (word == "start" && number == 4) {
            if (w.count != 5 || !toVector(w, 1, r.start.position) || !toFloat(w.items[4], r.start.heading))
                return refused(number, "a bad start");
        } else if (word == "respawn" && number == 5) {
            int64_t space = 0, tile = 0;
            if (w.count != 7 || !toVector(w, 1, r.start.respawnPosition) ||
                !toInteger(w.items[4], 0, MostLevels, a) || !toInteger(w.items[5], 0, 1, space) ||
                !toInteger(w.items[6], 0, INT32_MAX, tile))
                return refused(number, "a bad restart point");
            r.start.respawnLevel = static_cast<int32_t>(a);
            r.start.spaceWasDown = space != 0;
            r.start.lastTile = static_cast<int32_t>(tile);
        } else if (word == "end" && number == 6) {
            // The end line comes before any run, so steps is known before any held, camera, press,
            // event or placement line is checked against it.
            if (w.count != 5 || !toInteger(w.items[1], 0, MaxReplaySteps, steps) ||
                (w.items[2] != SummitWord && w.items[2] != UnfinishedWord) || !toFloat(w.items[3], r.seconds) ||
                r.seconds < 0.0f || !toInteger(w.items[4], 0, MostDeaths, b))
                return refused(number, "a bad end");
            r.reachedSummit = w.items[2] == SummitWord;
            r.deaths = static_cast<int32_t>(b);
        } else if (word == "held") {
            if (w.count != 3 || !toInteger(w.items[1], 1, MaxReplaySteps, a) ||
                !toInteger(w.items[2], 0, ReplayKeysAll, b))
                return refused(number, "a bad run of held keys");
            // Checked as each run is added. At the end the sum must equal the step count exactly.
            heldSteps += a;
            if (heldSteps > steps)
                return refused(number, "more steps of held keys than the climb has");
            r.held.push_back(ReplayKeyRun{a, static_cast<uint8_t>(b)});
        } else if (word == "press") {
            if (w.count != 3 || !toInteger(w.items[1], 0, MaxReplaySteps, a) ||
                !toInteger(w.items[2], 1, ReplayKeysAll, b))
                return refused(number, "a bad press");
            // Presses must rise strictly and lie below the step count, so one step holds at most
            // one press.
            if (a <= lastPress || a >= steps)
                return refused(number, "a press out of order or past the end");
            lastPress = a;
            r.presses.push_back(ReplayPress{a, static_cast<uint8_t>(b)});
        } else if (word == "camera") {
            ReplayCameraRun run;
            if (w.count < 3 || !toInteger(w.items[1], 1, MaxReplaySteps, run.count) ||
                !(w.count == 3 ? w.items[2] == "-" : (w.count == 5 && toVector(w, 2, run.position))))
                return refused(number, "a bad run of cameras");
            run.steers = w.count == 5;
            cameraSteps += run.count;
            if (cameraSteps > steps)
                return refused(number, "more steps of cameras than the climb has");
            r.cameras.push_back(run);
        } else if (word == "event") {
            int32_t kind = 0;
            // A line without exactly three words matches no name, so kind reaches EventCount and
            // the line is refused.
            while (kind < EventCount && (w.count != 3 || w.items[2] != EventNames[kind]))
                ++kind;
            if (kind == EventCount || !toInteger(w.items[1], 0, MaxReplaySteps, a))
                return refused(number, "a bad event");
            // Unlike presses, events may share a step and may be stamped at the step count itself.
            if (a < lastEvent || a > steps)
                return refused(number, "an event out of order or past the end");
            lastEvent = a;
            r.events.push_back(ReplayStepEvent{a, static_cast<ReplayEvent>(kind)});
        } else if (word == "place") {
            ReplayPlacement p;
            int64_t ground = 0;
            if (w.count != 9 || !toInteger(w.items[1], 0, MaxReplaySteps, p.step) || !toVector(w, 2, p.position) ||
                !toVector(w, 5, p.velocity) || !toInteger(w.items[8], 0, 1, ground))
                return refused(number, "a bad placement");
            // Placements rise strictly and may be stamped up to the step count itself.
            if (p.step <= lastPlace || p.step > steps)
                return refused(number, "a placement out of order or past the end");
            lastPlace = p.step;
            p.onGround = ground != 0;
            r.placements.push_back(p);
        } else {
            return refused(number, "an unknown line \"" + word + "\"");
        }
    }
    // Reached by a text that has fewer than six lines.
    if (number < HeaderLines)
        return refused(0, "cut short in its header");
    if (heldSteps != steps || cameraSteps != steps)
        return refused(0, "cut short: its keys or cameras end before its " + std::to_string(steps) + " steps");
    // The step count is set, and read marked true, only after every check has passed.
    r.stepCount = steps;
    result.read = true;
    return result;
}

RecordingRead readRecording(const std::string& path)
{
    const FileRead file = readRegularFile(path, MaxReplayBytes);
    if (!file.read)
        return refused(0, file.refusal("replay file"));
    return parseRecording(file.contents);
}

// Compares the recorded tower fingerprint with the given one as text; an empty result means the
// replay may be played.
std::string playRefusal(const ClimbRecording& recording, const std::string& tower)
{
    if (recording.tower != tower)
        return "a replay of another tower, or of this tower before it was changed";
    return "";
}

// Gives the events stamped on the current step one at a time, moving past each, so a caller loops
// until it returns false.
bool ReplayCursor::nextEvent(ReplayEvent& happened)
{
    if (track == nullptr || event >= track->events.size() || track->events[event].step != stepIndex)
        return false;
    happened = track->events[event++].event;
    return true;
}

// Does not move past the placement; advance does that when the step ends.
bool ReplayCursor::placement(ReplayPlacement& placed) const
{
    if (track == nullptr || place >= track->placements.size() || track->placements[place].step != stepIndex)
        return false;
    placed = track->placements[place];
    return true;
}

// The held mask comes from the current run. The pressed mask is set only when the next press is
// stamped on this step, and the camera only when the current camera run steers.
ReplayStepInputs ReplayCursor::inputs() const
{
    ReplayStepInputs in;
    if (finished())
        return in;
    if (heldRun < track->held.size())
        in.held = track->held[heldRun].mask;
    if (press < track->presses.size() && track->presses[press].step == stepIndex)
        in.pressed = track->presses[press].mask;
    if (cameraRun < track->cameras.size() && track->cameras[cameraRun].steers) {
        in.steers = true;
        in.camera = track->cameras[cameraRun].position;
    }
    return in;
}

// With held runs {2, 1} and {1, 3}: advancing from step 0 makes heldUsed 1, below 2, so the run
// stays. Advancing from step 1 makes it 2, so the next run starts and step 2 reads mask 3.
void ReplayCursor::advance()
{
    if (finished())
        return;
    if (press < track->presses.size() && track->presses[press].step == stepIndex)
        ++press;
    // Events left at this step (none should be) are not carried to the next.
    while (event < track->events.size() && track->events[event].step <= stepIndex)
        ++event;
    while (place < track->placements.size() && track->placements[place].step <= stepIndex)
        ++place;
    // The bounds check keeps a recording whose runs are used up from indexing past them.
    if (heldRun < track->held.size() && ++heldUsed >= track->held[heldRun].count) {
        ++heldRun;
        heldUsed = 0;
    }
    if (cameraRun < track->cameras.size() && ++cameraUsed >= track->cameras[cameraRun].count) {
        ++cameraRun;
        cameraUsed = 0;
    }
    ++stepIndex;
}
