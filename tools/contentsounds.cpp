#include "contentsounds.h"

#include "textfile.h"

#include "../sound/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <vector>

namespace content {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rate = SoundSampleRate;

// A sound as samples in -1 .. 1 at the game's rate.
using Samples = std::vector<float>;

std::size_t sampleCount(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * rate));
}

// Waveforms by phase in turns (0 .. 1).
double sine(double phase) { return std::sin(2.0 * pi * phase); }
double triangle(double phase) {
    const double p = phase - std::floor(phase);
    return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}
// A square with its edges softened, so it buzzes without aliasing much.
double softSquare(double phase) { return std::tanh(3.0 * sine(phase)); }

// Attack in seconds, then an exponential decay with the given time constant.
double pluck(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// The last 10 ms of every note and noise fade out, so that nothing ends in a click.
double tailFade(double t, double seconds) { return std::min(1.0, (seconds - t) / 0.01); }

// A note whose pitch glides from `from` to `to` Hz over its length, added into `out` at
// `start` seconds, shaped by `envelope(t)`.
void addGlide(Samples& out, double start, double seconds, double from, double to,
              const std::function<double(double)>& wave, const std::function<double(double)>& envelope,
              double gain) {
    const std::size_t first = sampleCount(start);
    const std::size_t n = sampleCount(seconds);
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = from + (to - from) * (t / seconds);
        out[first + i] += static_cast<float>(gain * envelope(t) * tailFade(t, seconds) * wave(phase));
        phase += f / rate;
    }
}

void addNote(Samples& out, double start, double seconds, double frequency,
             const std::function<double(double)>& wave, double attack, double decay, double gain) {
    addGlide(out, start, seconds, frequency, frequency, wave, [=](double t) { return pluck(t, attack, decay); },
             gain);
}

// Noise from a fixed seed, low-passed by a one-pole filter (cutoff in Hz), under an envelope.
void addNoise(Samples& out, double start, double seconds, double cutoff, double attack, double decay,
              double gain, std::uint32_t seed) {
    const std::size_t first = sampleCount(start);
    const std::size_t n = sampleCount(seconds);
    if (out.size() < first + n) out.resize(first + n, 0.0f);
    const double a = 1.0 - std::exp(-2.0 * pi * cutoff / rate);
    double low = 0.0;
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        low += a * (white - low);
        const double t = static_cast<double>(i) / rate;
        out[first + i] += static_cast<float>(gain * pluck(t, attack, decay) * tailFade(t, seconds) * low);
    }
}

// Scales the sound so its loudest sample is `peak` of full scale.
void normalise(Samples& samples, double peak) {
    float loudest = 0.0f;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0.0f) return;
    const float scale = static_cast<float>(peak / loudest);
    for (float& s : samples) s *= scale;
}

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// RIFF WAVE, PCM, mono, 16-bit, at the game's rate.
std::string wavFile(const Samples& samples) {
    constexpr std::uint32_t channels = 1;
    constexpr std::uint32_t bytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
    std::string out = "RIFF";
    putLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, channels, 2);
    putLittleEndian(out, SoundSampleRate, 4);
    putLittleEndian(out, SoundSampleRate * channels * bytesPerSample, 4);
    putLittleEndian(out, channels * bytesPerSample, 2);
    putLittleEndian(out, bytesPerSample * 8, 2);
    out += "data";
    putLittleEndian(out, dataBytes, 4);
    for (float s : samples) {
        const double clamped = std::max(-1.0, std::min(1.0, static_cast<double>(s)));
        const auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0));
        putLittleEndian(out, static_cast<std::uint16_t>(value), 2);
    }
    return out;
}

// Equal-tempered pitch: semitones from A4 (440 Hz).
double pitch(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

Samples jump() {
    Samples s;
    addGlide(s, 0.0, 0.18, 320.0, 760.0, triangle, [](double t) { return pluck(t, 0.005, 0.06); }, 1.0);
    normalise(s, 0.6);
    return s;
}

Samples boost() {
    Samples s;
    addGlide(s, 0.0, 0.5, 180.0, 1400.0, [](double p) { return 0.7 * triangle(p) + 0.3 * sine(2.0 * p); },
             [](double t) { return pluck(t, 0.02, 0.2); }, 1.0);
    addNoise(s, 0.0, 0.5, 3000.0, 0.05, 0.15, 0.5, 11u);
    normalise(s, 0.7);
    return s;
}

Samples landSoft() {
    Samples s;
    addGlide(s, 0.0, 0.12, 150.0, 70.0, sine, [](double t) { return pluck(t, 0.003, 0.04); }, 1.0);
    addNoise(s, 0.0, 0.06, 900.0, 0.002, 0.015, 0.4, 23u);
    normalise(s, 0.5);
    return s;
}

Samples landHard() {
    Samples s;
    addGlide(s, 0.0, 0.32, 110.0, 42.0, sine, [](double t) { return pluck(t, 0.003, 0.1); }, 1.0);
    addNoise(s, 0.0, 0.2, 1500.0, 0.002, 0.05, 0.7, 37u);
    normalise(s, 0.8);
    return s;
}

Samples ice() {
    Samples s;
    addNote(s, 0.0, 0.45, 1760.0, sine, 0.003, 0.12, 0.6);
    addNote(s, 0.02, 0.43, 2637.0, sine, 0.003, 0.09, 0.4);
    addNoise(s, 0.0, 0.3, 6000.0, 0.01, 0.08, 0.15, 41u);
    normalise(s, 0.45);
    return s;
}

// A loop of exactly half a second: every frequency is a whole number of cycles in it, and
// the wobble (8 Hz) four, so the end meets the start without a click.
Samples conveyor() {
    const double seconds = 0.5;
    Samples s(sampleCount(seconds), 0.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double wobble = 0.8 + 0.2 * sine(8.0 * t);
        s[i] = static_cast<float>(wobble * (0.6 * sine(110.0 * t) + 0.3 * softSquare(220.0 * t) +
                                            0.1 * sine(330.0 * t)));
    }
    normalise(s, 0.3);
    return s;
}

Samples magnet() {
    Samples s;
    addGlide(s, 0.0, 0.35, 62.0, 58.0, [](double p) { return softSquare(p) * 0.7 + 0.3 * sine(4.0 * p); },
             [](double t) { return pluck(t, 0.01, 0.15) * (0.75 + 0.25 * std::sin(2.0 * pi * 18.0 * t)); },
             1.0);
    normalise(s, 0.5);
    return s;
}

Samples savePoint() {
    Samples s;
    addNote(s, 0.0, 0.16, pitch(12), triangle, 0.004, 0.08, 0.8);          // A5
    addNote(s, 0.12, 0.36, pitch(19), triangle, 0.004, 0.14, 0.8);         // E6
    normalise(s, 0.55);
    return s;
}

Samples chase() {
    Samples s;
    addNote(s, 0.0, 0.2, pitch(-24), softSquare, 0.005, 0.09, 0.8);        // A2
    addNote(s, 0.18, 0.3, pitch(-23), softSquare, 0.005, 0.12, 0.8);       // B flat 2
    normalise(s, 0.5);
    return s;
}

Samples catchAndFling() {
    Samples s;
    addNoise(s, 0.0, 0.15, 2500.0, 0.002, 0.04, 1.0, 53u);
    addGlide(s, 0.03, 0.55, 900.0, 140.0, triangle, [](double t) { return pluck(t, 0.01, 0.2); }, 0.7);
    normalise(s, 0.75);
    return s;
}

Samples death() {
    Samples s;
    const int notes[] = {-2, -5, -9};  // G4, E4, C4
    for (int i = 0; i < 3; ++i)
        addNote(s, 0.28 * i, i == 2 ? 0.6 : 0.3, pitch(notes[i]), triangle, 0.01, i == 2 ? 0.3 : 0.15, 0.8);
    normalise(s, 0.6);
    return s;
}

Samples restart() {
    Samples s;
    const int notes[] = {-9, -5, -2};  // C4, E4, G4
    for (int i = 0; i < 3; ++i)
        addNote(s, 0.1 * i, 0.22, pitch(notes[i]), triangle, 0.005, 0.08, 0.8);
    normalise(s, 0.55);
    return s;
}

Samples summit() {
    Samples s;
    const int notes[] = {3, 7, 10, 15};  // C5, E5, G5, C6
    for (int i = 0; i < 4; ++i)
        addNote(s, 0.14 * i, 0.2, pitch(notes[i]), [](double p) { return 0.6 * triangle(p) + 0.4 * softSquare(p); },
                0.005, 0.1, 0.7);
    // The held chord.
    for (int note : {3, 7, 10, 15})
        addNote(s, 0.56, 1.1, pitch(note), [](double p) { return 0.7 * triangle(p) + 0.3 * softSquare(p); }, 0.02,
                0.45, 0.35);
    normalise(s, 0.7);
    return s;
}

Samples blip(double frequency, double seconds) {
    Samples s;
    addNote(s, 0.0, seconds, frequency, triangle, 0.002, seconds / 3.0, 1.0);
    normalise(s, 0.4);
    return s;
}

Samples editorClear() {
    Samples s;
    addNoise(s, 0.0, 0.07, 2000.0, 0.002, 0.02, 1.0, 61u);
    normalise(s, 0.4);
    return s;
}

Samples editorSaved() {
    Samples s;
    addNote(s, 0.0, 0.12, pitch(7), triangle, 0.004, 0.05, 0.8);           // E5
    addNote(s, 0.1, 0.2, pitch(14), triangle, 0.004, 0.08, 0.8);           // B5
    normalise(s, 0.5);
    return s;
}

Samples editorRefused() {
    Samples s;
    addNote(s, 0.0, 0.12, 150.0, softSquare, 0.004, 0.06, 0.8);
    addNote(s, 0.16, 0.14, 140.0, softSquare, 0.004, 0.07, 0.8);
    normalise(s, 0.5);
    return s;
}

Samples sweep(double from, double to) {
    Samples s;
    addGlide(s, 0.0, 0.1, from, to, triangle, [](double t) { return pluck(t, 0.003, 0.035); }, 1.0);
    normalise(s, 0.4);
    return s;
}

// A bar of the music: two seconds at 120 beats a minute over one chord.
struct MusicBar {
    int root;      // the bass note, semitones from A4
    int chord[3];  // the chord's notes, semitones from A4
};

// The chords the sections are made of.
constexpr MusicBar AMinor{-24, {0, 3, 7}};     // A2; A4 C5 E5
constexpr MusicBar FMajor{-28, {-4, 0, 3}};     // F2; F4 A4 C5
constexpr MusicBar CMajor{-21, {3, 7, 10}};     // C3; C5 E5 G5
constexpr MusicBar GMajor{-26, {-2, 2, 5}};     // G2; G4 B4 D5
constexpr MusicBar EMinor{-29, {-5, -2, 2}};   // E2; E4 G4 B4
constexpr MusicBar DMinor{-31, {-7, -4, 0}};   // D2; D4 F4 A4
constexpr MusicBar EMajor{-29, {-5, -1, 2}};    // E2; E4 G#4 B4

constexpr double BarSeconds = 2.0;
constexpr int SectionBars = 8;

// How a section plays its bars.
enum MusicStyle {
    MusicTheme,   // a soft bass and a running arpeggio of eighths
    MusicLift,    // the bass twice a bar, the chord in slower quarters
    MusicQuiet,   // the bass alone with a bell now and then: a rest for the ear
    MusicReturn,  // the theme with a tune above it
};

struct MusicSection {
    MusicStyle style;
    MusicBar bars[SectionBars];
};

void addBar(Samples& s, double start, const MusicBar& bar, MusicStyle style, int index) {
    switch (style) {
    case MusicTheme:
    case MusicReturn:
        addNote(s, start, 1.95, pitch(bar.root), sine, 0.08, 1.2, 0.5);
        for (int step = 0; step < 8; ++step) {
            const int note = bar.chord[step % 3] + (step >= 6 ? 12 : 0);
            addNote(s, start + 0.25 * step, 0.24, pitch(note), triangle, 0.01, 0.12, 0.22);
        }
        if (style == MusicReturn) {
            // The tune: the chord's top note, then a step down and back, an octave up.
            const int top = bar.chord[2] + 12;
            const int tune[] = {top, top - (index % 2 == 0 ? 2 : 3), top};
            const double lengths[] = {0.95, 0.45, 0.5};
            double at = start;
            for (int n = 0; n < 3; ++n) {
                addNote(s, at, lengths[n] - 0.02, pitch(tune[n]), sine, 0.02, 0.5, 0.2);
                at += lengths[n];
            }
        }
        break;
    case MusicLift:
        for (int half = 0; half < 2; ++half)
            addNote(s, start + 1.0 * half, 0.97, pitch(bar.root), sine, 0.05, 0.6, 0.5);
        for (int step = 0; step < 4; ++step) {
            const int note = bar.chord[(index + step) % 3] + (step == 3 ? 12 : 0);
            addNote(s, start + 0.5 * step, 0.48, pitch(note), triangle, 0.02, 0.25, 0.24);
        }
        break;
    case MusicQuiet:
        addNote(s, start, 1.95, pitch(bar.root), sine, 0.2, 1.4, 0.45);
        if (index % 2 == 0)
            addNote(s, start + 0.5, 1.4, pitch(bar.chord[index / 2 % 3] + 24), sine, 0.005, 0.5, 0.12);
        break;
    }
}

// Sixty-four seconds at 120 beats a minute in four sections of eight bars: the theme (A minor,
// FMajor, CMajor, G), a lift that climbs through EMajor to come back, a quiet stretch, and the theme with a
// tune. The loudness changes from section to section, so the loop does not wear over a long
// climb. Every note ends inside the loop, so it repeats without a seam.
Samples music() {
    const MusicSection sections[] = {
        {MusicTheme, {AMinor, FMajor, CMajor, GMajor, AMinor, FMajor, CMajor, GMajor}},
        {MusicLift, {FMajor, GMajor, EMinor, AMinor, DMinor, FMajor, EMajor, EMajor}},
        {MusicQuiet, {AMinor, AMinor, FMajor, FMajor, CMajor, CMajor, GMajor, EMajor}},
        {MusicReturn, {AMinor, FMajor, CMajor, GMajor, AMinor, FMajor, CMajor, GMajor}},
    };
    const double seconds = BarSeconds * SectionBars * static_cast<double>(std::size(sections));
    Samples s(sampleCount(seconds), 0.0f);
    double start = 0.0;
    for (const MusicSection& section : sections) {
        for (int bar = 0; bar < SectionBars; ++bar) {
            addBar(s, start, section.bars[bar], section.style, bar);
            start += BarSeconds;
        }
    }
    s.resize(sampleCount(seconds));
    normalise(s, 0.4);
    return s;
}

Samples effect(SoundEffect id) {
    switch (id) {
    case SoundJump: return jump();
    case SoundBoost: return boost();
    case SoundLandSoft: return landSoft();
    case SoundLandHard: return landHard();
    case SoundIce: return ice();
    case SoundConveyor: return conveyor();
    case SoundMagnet: return magnet();
    case SoundSavePoint: return savePoint();
    case SoundChase: return chase();
    case SoundCatch: return catchAndFling();
    case SoundDeath: return death();
    case SoundRestart: return restart();
    case SoundSummit: return summit();
    case SoundEditorPaint: return blip(1000.0, 0.05);
    case SoundEditorPick: return blip(1500.0, 0.06);
    case SoundEditorClear: return editorClear();
    case SoundEditorSaved: return editorSaved();
    case SoundEditorRefused: return editorRefused();
    case SoundEditorUndo: return sweep(900.0, 500.0);
    case SoundEditorRedo: return sweep(500.0, 900.0);
    case SoundEffectCount: break;
    }
    std::fprintf(stderr, "vertigon-content: no sound for effect %d\n", static_cast<int>(id));
    std::exit(EXIT_FAILURE);
}

}  // namespace

void writeAllSounds(const std::string& folder) {
    for (const SoundEffectFile& entry : SoundEffectFiles)
        writeTextFile(folder + "/" + entry.file, wavFile(effect(entry.effect)));
    writeTextFile(folder + "/" + MusicFile, wavFile(music()));
}

}  // namespace content
