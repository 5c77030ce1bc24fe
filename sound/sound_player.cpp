/*
 * Opens SDL audio and the mixer, loads every effect and the music from one folder, and turns each
 * frame's SoundEvents into played effects and a held hum. start must succeed before anything
 * sounds: play returns at once while opened is false, and playEvents returns before any effect is
 * played. stop undoes start in reverse order and also runs from the destructor. Mute, music mute
 * and volume live in members that keys change at any time, and they are applied to the mixer
 * whenever it is open.
 */
#include "sound/sound_player.h"

#include "sound/sound_file.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

namespace {
constexpr int MixOutputChannels = 2; // stereo out; the sound files are mono
constexpr int LoopForever = -1;

bool ctrlOrAlt(int32_t modifiers)
{
    return (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_META)) != 0;
}

bool shiftHeld(int32_t modifiers)
{
    return (modifiers & KMOD_SHIFT) != 0;
}

void reportSilentFile(const std::string& path, const std::string& problem)
{
    std::fprintf(stderr, "%s: %s; that sound stays silent\n", path.c_str(), problem.c_str());
}
}

SoundPlayer::~SoundPlayer()
{
    stop();
}

void SoundPlayer::start(const std::string& folder)
{
    // A second start while open does nothing.
    if (opened)
        return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "Sound is off: cannot start audio (%s); the game runs silent\n", SDL_GetError());
        return;
    }
    // Recorded so that stop quits the audio subsystem only when this call started it.
    audioStarted = true;
    if (Mix_OpenAudio(SoundSampleRate, AUDIO_S16SYS, MixOutputChannels, MixBufferSamples) != 0) {
        std::fprintf(stderr, "Sound is off: cannot open the audio device (%s); the game runs silent\n",
                     Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted = false;
        return;
    }
    opened = true;
    // The channels are allocated before the limiter is installed with the same count, so its
    // per-channel offsets cover every channel.
    Mix_AllocateChannels(MixChannels);
    limiter.install(MixChannels);
    // Reserved channels are never chosen by Mix_PlayChannel(-1), so one-shot effects cannot take
    // the hum's channel.
    Mix_ReserveChannels(HumChannel + 1);
    loadSounds(folder);
    Mix_Volume(-1, volumeStep * MIX_MAX_VOLUME / VolumeSteps);
    Mix_VolumeMusic(musicStep * MusicVolume / VolumeSteps);
    if (music != nullptr)
        Mix_PlayMusic(music, LoopForever);
    // Runs last, so a mute set by keys before start pauses the music that just began.
    applyMute();
}

void SoundPlayer::loadSounds(const std::string& folder)
{
    // Each file is checked and rebuilt before the mixer's readers see it.
    std::vector<uint8_t> bytes;
    std::string problem;
    for (const SoundEffectFile& entry : SoundEffectFiles) {
        const std::string path = folder + entry.file;
        // A file that fails leaves its chunk null, which play and holdHum skip.
        if (!loadSoundFile(path, bytes, problem)) {
            reportSilentFile(path, problem);
            continue;
        }
        // The chunk is decoded into the mixer's own buffer and the stream is freed by the loader,
        // so bytes can be reused for the next file.
        chunks[entry.effect] = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (chunks[entry.effect] == nullptr)
            reportSilentFile(path, std::string("not a sound the mixer can play (") + Mix_GetError() + ")");
    }

    // The music is read from memory as it plays, so its bytes stay here.
    const std::string musicPath = folder + MusicFile;
    if (!loadSoundFile(musicPath, musicBytes, problem)) {
        reportSilentFile(musicPath, problem);
        return;
    }
    musicStream = SDL_RWFromConstMem(musicBytes.data(), static_cast<int>(musicBytes.size()));
    music = musicStream != nullptr ? Mix_LoadMUS_RW(musicStream) : nullptr;
    if (music == nullptr)
        reportSilentFile(musicPath, std::string("not a sound the mixer can play (") + Mix_GetError() + ")");
}

void SoundPlayer::stop()
{
    if (opened) {
        // The post-mix hook is taken away before anything is halted or freed.
        limiter.remove();
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music != nullptr)
            Mix_FreeMusic(music);
        for (Mix_Chunk*& chunk : chunks) {
            if (chunk != nullptr)
                Mix_FreeChunk(chunk);
            chunk = nullptr;
        }
        Mix_CloseAudio();
    }
    music = nullptr;
    // Closed only after the music that reads from it has been freed.
    if (musicStream != nullptr)
        SDL_RWclose(musicStream);
    musicStream = nullptr;
    musicBytes.clear();
    if (audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted = false;
    opened = false;
    // Reset so that after a new start, holdHum plays the hum again.
    humming = false;
}

bool SoundPlayer::handleKey(int32_t key, int32_t modifiers)
{
    // Any Ctrl, Alt or Meta combination is left to other handlers.
    if (ctrlOrAlt(modifiers))
        return false;
    // Shift-M is tested before plain M, which would otherwise catch it.
    if (key == SDLK_m && shiftHeld(modifiers)) {
        musicMuted = !musicMuted;
        applyMute();
        showNotice(musicMuted ? "MUSIC OFF (SHIFT-M)" : "MUSIC ON");
    } else if (key == SDLK_m) {
        muted = !muted;
        applyMute();
        showNotice(muted ? "SOUND OFF (M)" : "SOUND ON");
    } else if (key == SDLK_MINUS || key == SDLK_EQUALS) {
        volumeStep += key == SDLK_MINUS ? -1 : 1;
        volumeStep = volumeStep < 0 ? 0 : (volumeStep > VolumeSteps ? VolumeSteps : volumeStep);
        // The step changes even while sound is off; start applies it later.
        if (opened)
            Mix_Volume(-1, volumeStep * MIX_MAX_VOLUME / VolumeSteps);
        showNotice("SOUND VOLUME " + std::to_string(volumeStep) + "/" + std::to_string(VolumeSteps));
    } else {
        return false;
    }
    return true;
}

void SoundPlayer::showNotice(const std::string& text)
{
    noticeText = text;
    noticeTimeLeft = SoundNoticeSeconds;
}

// Muting stops what plays at once: the stream falls silent within one mixer block.
void SoundPlayer::applyVolumes()
{
    if (opened) {
        Mix_Volume(-1, volumeStep * MIX_MAX_VOLUME / VolumeSteps);
        Mix_VolumeMusic(musicStep * MusicVolume / VolumeSteps);
    }
    applyMute();
}

void SoundPlayer::applyMute()
{
    if (!opened)
        return;
    if (muted) {
        // Every channel, the hum's included, stops at once. Clearing humming lets holdHum start
        // the hum again after unmuting.
        Mix_HaltChannel(-1);
        humming = false;
    }
    if (music == nullptr)
        return;
    // The music is paused, not halted, so unmuting resumes it where it stopped.
    if (muted || musicMuted)
        Mix_PauseMusic();
    else
        Mix_ResumeMusic();
}

void SoundPlayer::playEvents(SoundEvents& events, bool holdAllowed, float dt)
{
    // The notice counts down even when sound is off or muted.
    if (noticeTimeLeft > 0.0f) {
        noticeTimeLeft -= dt;
        if (noticeTimeLeft <= 0.0f)
            noticeText.clear();
    }
    const uint32_t raised = events.raised;
    // Cleared before the early return, so events of a muted frame are dropped, not played later.
    events.clearRaised();
    if (!opened || muted)
        return;
    for (int effect = 0; effect < SoundEffectCount; ++effect) {
        const auto e = static_cast<SoundEffect>(effect);
        // Held sounds are left to holdHum.
        if ((raised & SoundEvents::bit(e)) != 0 && !isHeldSound(e))
            play(e);
    }
    holdHum(holdAllowed && events.onConveyor);
}

void SoundPlayer::play(SoundEffect effect)
{
    if (!opened || muted || chunks[effect] == nullptr)
        return;
    // With every channel busy the effect is dropped rather than cutting another short. The
    // channel is routed through the limiter before the mixer's thread can mix it.
    SDL_LockAudio();
    // Mix_PlayChannel gives -1 when no channel is free, and route ignores a negative channel. The
    // lock keeps the mixer's thread from mixing the channel before it is routed.
    limiter.route(Mix_PlayChannel(-1, chunks[effect], 0));
    SDL_UnlockAudio();
}

void SoundPlayer::holdHum(bool on)
{
    // Only a change of state touches the mixer, so the hum is not restarted every frame.
    if (on == humming)
        return;
    humming = on;
    if (!on)
        Mix_HaltChannel(HumChannel);
    else if (chunks[SoundConveyor] != nullptr) {
        SDL_LockAudio();
        limiter.route(Mix_PlayChannel(HumChannel, chunks[SoundConveyor], LoopForever));
        SDL_UnlockAudio();
    }
}
