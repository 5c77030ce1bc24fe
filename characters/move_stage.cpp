#include "characters/move_stage.h"

#include "characters/enemy.h"
#include "characters/play_state.h"
#include "characters/player.h"
#include "characters/simulation_step.h"
#include "world/world.h"

namespace {
// Characters of the stage are never drawn, so they load no mesh.
const char* const NoMesh = "";
}

MoveStage::MoveStage(const World& tower) : play(std::make_unique<PlayState>(tower))
{
    play->player = std::make_unique<Player>(NoMesh);
    play->player->turnsToHeading = false;
    play->state = StatePlaying;
    chaser = std::make_unique<Enemy>(NoMesh);
    chaser->turnsToHeading = false;
}

MoveStage::~MoveStage() = default;

const World& MoveStage::tower() const
{
    return *play->tower();
}

Player& MoveStage::player()
{
    return *play->player;
}

Enemy& MoveStage::enemy()
{
    return *chaser;
}

void MoveStage::step(Guy& guy, float moveX, float moveZ, bool jump)
{
    FrameContext ctx;
    ctx.dt = SimulationStep;
    ctx.play = play.get();
    ctx.state = StatePlaying;
    guy.moveX = moveX;
    guy.moveZ = moveZ;
    guy.jumpRequested = jump;
    guy.Guy::update(&ctx);
}

void MoveStage::stepEnemy()
{
    FrameContext ctx;
    ctx.dt = SimulationStep;
    ctx.play = play.get();
    ctx.state = StatePlaying;
    chaser->update(&ctx);
}

// A catch turns play into dying; with catching off the game is over already, so the chase
// goes on without one.
void MoveStage::setCatching(bool catching)
{
    play->state = catching ? StatePlaying : StateDead;
}

bool MoveStage::caught() const
{
    return play->state == StateDying;
}

Vector3 MoveStage::startPosition()
{
    return StartPosition;
}

float MoveStage::fallLimit()
{
    return FallLimit;
}
