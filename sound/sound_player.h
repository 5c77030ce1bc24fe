#pragma once

#include "sound/sound_effects.h"
#include "sound/sound_events.h"
#include "sound/mix_limiter.h"

#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;
struct SDL_RWops;

// The mixer's block size in sample frames: 512 at 22050 Hz is 23 ms, so an effect asked
// for at the end of a frame's update is mixed within 23 ms.
constexpr int MixBufferSamples = 512;
// Mixing channels: one kept for the conveyor's hum, the rest for effects that overlap.
constexpr int MixChannels = 16;
constexpr int HumChannel = 0;
// Effects volume in steps of an eighth of the mixer's full volume ('-' and '=').
constexpr int32_t VolumeSteps = 8;
constexpr int32_t DefaultVolumeStep = 6;
// The music stays under the effects (of the mixer's 128): its full step is this loud.
constexpr int MusicVolume = 128;
constexpr int32_t DefaultMusicStep = 3;
// Seconds a sound notice stays on screen.
constexpr float SoundNoticeSeconds = 2.0f;

// The game's sound: opens the mixer, loads the effects and the music from the data
// folder, plays what each frame raised and answers the sound keys. Everything here runs
// on the game's thread; the mixer's own audio thread runs only the mixer's callback.
class SoundPlayer {
public:
    SoundPlayer() = default;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;
    ~SoundPlayer();

    // Opens the audio device and loads every sound from `folder` ("data/"). When the device
    // cannot be opened: one line on standard error, and the game runs silent. A sound file
    // that is missing or broken is named once on standard error; that effect stays silent.
    void start(const std::string& folder);
    // Closes the device and frees the sounds; before SDL itself is shut down.
    void stop();
    bool running() const { return opened; }
    // The effect's sound as the mixer holds it; null while that effect is silent.
    const Mix_Chunk* effectSound(SoundEffect effect) const { return chunks[effect]; }
    bool hasMusic() const { return music != nullptr; }

    // M mutes and unmutes everything, Shift-M the music, '-' and '=' step the effects'
    // volume. True when the key was one of them; notice() then says what changed.
    bool handleKey(int32_t key, int32_t modifiers);
    // The line that says what the last sound key did, while it shows; empty otherwise.
    const std::string& notice() const { return noticeText; }

    // Once a frame, after the update: plays each effect raised, once, and keeps the hum in
    // step with the held state (`holdAllowed` false, as while paused or in the editor,
    // stops it). Clears the raised effects. `dt` counts down the notice.
    void playEvents(SoundEvents& events, bool holdAllowed, float dt);
    // An effect at once, outside the frame's events.
    void play(SoundEffect effect);

    // Sets the mixer's volumes to volumeStep and musicStep, and the mute to `muted`.
    void applyVolumes();

    bool muted = false;                    // M: nothing plays
    bool musicMuted = false;               // Shift-M: the music is paused
    int32_t volumeStep = DefaultVolumeStep; // effects volume, 0 .. VolumeSteps
    int32_t musicStep = DefaultMusicStep;   // music volume, 0 .. VolumeSteps

private:
    void loadSounds(const std::string& folder);
    void holdHum(bool on);
    void applyMute();
    void showNotice(const std::string& text);

    bool opened = false;                    // the mixer is open
    bool audioStarted = false;              // SDL's audio part is started
    bool humming = false;                   // the hum channel plays the conveyor loop
    Mix_Chunk* chunks[SoundEffectCount] = {}; // null: that effect is silent
    std::vector<uint8_t> musicBytes;        // the music file, read by the mixer as it plays
    SDL_RWops* musicStream = nullptr;       // over musicBytes
    _Mix_Music* music = nullptr;
    std::string noticeText;
    float noticeTimeLeft = 0.0f;            // seconds
    MixLimiter limiter;                     // keeps overlapping effects from clipping
};
