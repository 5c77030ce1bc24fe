#pragma once

// The game's sound effects and the files in data/ that hold them. The content generator
// (tools/) writes these files from the same table, so a name changed here changes both.

// One sound the game can play.
enum SoundEffect : int {
    SoundJump = 0,       // the player jumps
    SoundBoost,          // a jump from a jump booster
    SoundLandSoft,       // the player lands from a jump or a short drop
    SoundLandHard,       // the player lands after falling a level or more
    SoundIce,            // the player first touches ice
    SoundConveyor,       // the hum held while the player stands on a conveyor (looped)
    SoundMagnet,         // the player first touches a magnet
    SoundSavePoint,      // a save point taken
    SoundChase,          // an enemy starts to chase: the player arrived on its level
    SoundCatch,          // an enemy catches the player and flings it off the tower
    SoundDeath,          // the player fell below the tower
    SoundRestart,        // Space starts again from the save point
    SoundSummit,         // fanfare: the summit reached
    SoundEditorPaint,    // the editor paints a cell
    SoundEditorPick,     // the editor picks a cell's tile or item
    SoundEditorClear,    // the editor clears a cell
    SoundEditorSaved,    // Ctrl-S saved every level
    SoundEditorRefused,  // Ctrl-S left a level unsaved, or nothing to undo or redo
    SoundEditorUndo,
    SoundEditorRedo,
    SoundEffectCount
};

struct SoundEffectFile {
    SoundEffect effect;
    const char* file; // in the data folder
};

// In SoundEffect order.
constexpr SoundEffectFile SoundEffectFiles[SoundEffectCount] = {
    {SoundJump, "jump.wav"},
    {SoundBoost, "boost.wav"},
    {SoundLandSoft, "land-soft.wav"},
    {SoundLandHard, "land-hard.wav"},
    {SoundIce, "ice.wav"},
    {SoundConveyor, "conveyor.wav"},
    {SoundMagnet, "magnet.wav"},
    {SoundSavePoint, "save-point.wav"},
    {SoundChase, "chase.wav"},
    {SoundCatch, "catch.wav"},
    {SoundDeath, "death.wav"},
    {SoundRestart, "restart.wav"},
    {SoundSummit, "summit.wav"},
    {SoundEditorPaint, "editor-paint.wav"},
    {SoundEditorPick, "editor-pick.wav"},
    {SoundEditorClear, "editor-clear.wav"},
    {SoundEditorSaved, "editor-saved.wav"},
    {SoundEditorRefused, "editor-refused.wav"},
    {SoundEditorUndo, "editor-undo.wav"},
    {SoundEditorRedo, "editor-redo.wav"},
};

// The quiet loop under the climb.
constexpr const char* MusicFile = "music.wav";

// Every sound file: mono 16-bit PCM at this rate, which the mixer also runs at.
constexpr int SoundSampleRate = 22050;

// Held sounds loop for as long as their state lasts; the others play once per event.
constexpr bool isHeldSound(SoundEffect effect)
{
    return effect == SoundConveyor;
}
