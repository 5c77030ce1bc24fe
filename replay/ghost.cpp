/*
 * Plays a best climb's recording through once, on a private play state and a private copy of the
 * tower, and keeps the player's position and heading after every step; during a live climb it then
 * moves a see-through copy of the player along those points, one step at a time. begin builds the
 * private state on first use and works out the track again only when the recording's text differs
 * from the one last worked out. step and showStep only copy a stored point into the drawn player.
 * fillReplayKeys and replayKeyMask convert between recorded bit masks and key-state arrays through
 * the same KeyBits table, so a mask survives the round trip.
 */
#include "replay/ghost.h"

#include "characters/player.h"
#include "characters/simulation_step.h"
#include "scene/gl.h"
#include "scene/key_symbols.h"
#include "world/world.h"

#include <algorithm>

namespace {
// How much of the ghost shows over what is behind it.
constexpr float GhostOpacity = 0.4f;

// Pairs a key-state array index with its ReplayKey bit; both conversions walk this one table.
struct KeyBit {
    int32_t key;
    uint8_t bit;
};
const KeyBit KeyBits[] = {
    {KeyLeft, ReplayKeyLeft}, {KeyRight, ReplayKeyRight}, {KeyUp, ReplayKeyForward},
    {KeyDown, ReplayKeyBack}, {KeySpace, ReplayKeyJump},
};
}

// Writes only the five keys of KeyBits and leaves every other slot of keys as it was, so callers
// pass arrays that start zeroed. For example, held = 5 sets KeyLeft and KeyUp to 1 and KeyRight,
// KeyDown and KeySpace to 0.
void fillReplayKeys(uint8_t held, uint8_t* keys)
{
    for (const KeyBit& k : KeyBits)
        keys[k.key] = (held & k.bit) != 0 ? 1 : 0;
}

// Goes through held() for each key in the table; keys outside it are ignored, so the mask never
// exceeds ReplayKeysAll.
uint8_t replayKeyMask(const uint8_t* keys)
{
    uint8_t mask = 0;
    for (const KeyBit& k : KeyBits)
        if (held(keys, k.key))
            mask |= k.bit;
    return mask;
}

Ghost::~Ghost()
{
    // root holds plain pointers to the world and player that play owns, so they are dropped from
    // root before those objects are freed.
    root.children.clear();
    if (play) {
        play->player.reset();
        play->world.reset();
    }
}

void Ghost::begin(const ClimbRecording& best, const std::string& worldFile, TextureLookup* textures, int64_t step)
{
    // The world and player are built once and kept; later begins reuse them.
    if (!play) {
        play = std::make_unique<PlayState>();
        play->world = std::make_unique<World>(worldFile, WorldForPlay, nullptr);
        play->player = std::make_unique<Player>(PlayerMeshFile, textures);
        root.children = {play->world.get(), play->player.get()};
    }
    // A tower with no levels leaves the ghost not running and its track as it was.
    if (play->world->levelCount() < 1)
        return;
    std::string text = recordingText(best);
    // The recording's text serves as its identity, so an unchanged best skips replaying every step
    // again.
    if (text != trackOf) {
        workOutTrack(best);
        trackOf = std::move(text);
    }
    // at is the live climb's step, so a ghost turned on mid-climb joins at that point.
    at = step;
    running = true;
    showStep();
}

// The same steps the game takes (Game::stepScene), on the ghost's own play state.
void Ghost::workOutTrack(const ClimbRecording& best)
{
    uint8_t keys[SDLK_LAST] = {};
    uint8_t pressed[SDLK_LAST] = {};
    const ReplayStart& start = best.start;
    play->startLife(StateGetReady, start.position, 0);
    play->respawnPosition = start.respawnPosition;
    play->respawnLevel = start.respawnLevel;
    Player& player = *play->player;
    player.rotation.y = start.heading;
    player.spaceWasDown = start.spaceWasDown;
    player.lastTile = start.lastTile;
    track.clear();
    // One point for the start plus one per step, so track[n] is the place after n steps.
    track.reserve(static_cast<size_t>(best.steps()) + 1);
    track.push_back(TrackPoint{player.position, player.rotation.y});
    ReplayCursor cursor(&best);
    while (!cursor.finished()) {
        ReplayEvent happened;
        // Only a new life changes this private state; every other event is skipped.
        while (cursor.nextEvent(happened))
            if (happened == ReplayEventNewLife)
                play->startLife(StateGetReady, play->respawnPosition, play->respawnLevel);
        ReplayPlacement placed;
        if (cursor.placement(placed)) {
            player.placeAt(placed.position);
            player.velocity = placed.velocity;
            player.onGround = placed.onGround;
        }
        const ReplayStepInputs in = cursor.inputs();
        fillReplayKeys(in.held, keys);
        fillReplayKeys(in.pressed, pressed);
        FrameContext ctx;
        ctx.dt = SimulationStep;
        ctx.play = play.get();
        ctx.state = play->state;
        ctx.keys = keys;
        ctx.pressed = pressed;
        ctx.steeringCamera = in.steers ? &in.camera : nullptr;
        // Updating root steps both the ghost's tower, enemies included, and its player.
        root.update(&ctx);
        // A fall below FallLimit marks the life dead here, so a later NewLife event restarts it as
        // it did in the recorded climb.
        if (player.position.y < FallLimit && play->state != StateDead)
            play->state = StateDead;
        track.push_back(TrackPoint{player.position, player.rotation.y});
        cursor.advance();
    }
    // Sounds queued by the simulated steps are cleared, so none of them is heard.
    play->soundEvents = SoundEvents{};
}

void Ghost::end()
{
    running = false;
}

void Ghost::step()
{
    if (!running)
        return;
    ++at;
    showStep();
}

// The ghost's player, drawn, stands where the track has it at this step.
void Ghost::showStep()
{
    // Past the last step the index clamps to the final point, so the ghost stands where the best
    // climb ended: with 100 steps there are 101 points, and at = 150 shows track[100].
    const TrackPoint& point = track[static_cast<size_t>(std::min<int64_t>(at, static_cast<int64_t>(track.size()) - 1))];
    play->player->position = point.position;
    play->player->rotation.y = point.heading;
}

Vector3 Ghost::position() const
{
    return play ? play->player->position : Vector3{};
}

void Ghost::draw(RenderContext* ctx) const
{
    if (!running)
        return;
    // A constant alpha blends the whole player at GhostOpacity whatever its textures hold. With
    // depth writes off the ghost hides nothing drawn after it, and the usual source-alpha blend is
    // restored afterwards.
    glEnable(GL_BLEND);
    glBlendColor(0.0f, 0.0f, 0.0f, GhostOpacity);
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    glDepthMask(GL_FALSE);
    glPushMatrix();
    play->player->applyTransform();
    play->player->render(ctx);
    glPopMatrix();
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
}
