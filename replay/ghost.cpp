#include "replay/ghost.h"

#include "characters/player.h"
#include "characters/simulation_step.h"
#include "scene/gl.h"
#include "scene/key_symbols.h"
#include "world/world.h"

namespace {
// How much of the ghost shows over what is behind it.
constexpr float GhostOpacity = 0.4f;

struct KeyBit {
    int32_t key;
    uint8_t bit;
};
const KeyBit KeyBits[] = {
    {KeyLeft, ReplayKeyLeft}, {KeyRight, ReplayKeyRight}, {KeyUp, ReplayKeyForward},
    {KeyDown, ReplayKeyBack}, {KeySpace, ReplayKeyJump},
};
}

void fillReplayKeys(uint8_t held, uint8_t* keys)
{
    for (const KeyBit& k : KeyBits)
        keys[k.key] = (held & k.bit) != 0 ? 1 : 0;
}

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
    root.children.clear();
    if (play) {
        play->player.reset();
        play->world.reset();
    }
}

void Ghost::begin(const ClimbRecording& best, const std::string& worldFile, TextureLookup* textures)
{
    if (!play) {
        play = std::make_unique<PlayState>();
        play->world = std::make_unique<World>(worldFile, WorldForPlay, nullptr);
        play->player = std::make_unique<Player>(PlayerMeshFile, textures);
        root.children = {play->world.get(), play->player.get()};
    }
    track = best;
    cursor = ReplayCursor(&track);
    const ReplayStart& start = track.start;
    play->startLife(StateGetReady, start.position, 0);
    play->respawnPosition = start.respawnPosition;
    play->respawnLevel = start.respawnLevel;
    play->player->rotation.y = start.heading;
    play->player->spaceWasDown = start.spaceWasDown;
    play->player->lastTile = start.lastTile;
    running = play->world->levelCount() > 0;
}

void Ghost::end()
{
    running = false;
}

// The same step the game takes (Game::stepScene), on the ghost's own play state.
void Ghost::step()
{
    if (!running || cursor.finished())
        return;
    ReplayEvent happened;
    while (cursor.nextEvent(happened)) {
        if (happened == ReplayEventNewLife)
            play->startLife(StateGetReady, play->respawnPosition, play->respawnLevel);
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
    play->message = nullptr;
    root.update(&ctx);
    play->soundEvents = SoundEvents{};
    if (play->player->position.y < FallLimit && play->state != StateDead)
        play->state = StateDead;
    cursor.advance();
}

Vector3 Ghost::position() const
{
    return play ? play->player->position : Vector3{};
}

void Ghost::draw(RenderContext* ctx) const
{
    if (!running)
        return;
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
