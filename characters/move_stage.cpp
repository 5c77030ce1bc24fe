#include "characters/move_stage.h"

#include "app/game.h"
#include "characters/enemy.h"
#include "characters/player.h"
#include "characters/simulation_step.h"
#include "world/world.h"

namespace {
// Characters of the stage are never drawn, so they load no mesh.
const char* const NoMesh = "";
}

MoveStage::MoveStage(const World& tower) : game(std::make_unique<Game>(PresetWindowedBasic))
{
    // The Game holds its World as its own; the stage gives it back before the Game goes
    // (see the destructor), and nothing on the stage writes to it.
    game->world.reset(const_cast<World*>(&tower));
    game->player = std::make_unique<Player>(NoMesh);
    game->player->turnsToHeading = false;
    game->state = StatePlaying;
    chaser = std::make_unique<Enemy>(NoMesh);
    chaser->turnsToHeading = false;
}

MoveStage::~MoveStage()
{
    chaser.reset();
    game->player.reset();
    (void)game->world.release(); // borrowed, not owned
}

const World& MoveStage::tower() const
{
    return *game->world;
}

Player& MoveStage::player()
{
    return *game->player;
}

Enemy& MoveStage::enemy()
{
    return *chaser;
}

void MoveStage::step(Guy& guy, float moveX, float moveZ, bool jump)
{
    FrameContext ctx;
    ctx.dt = SimulationStep;
    ctx.game = game.get();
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
    ctx.game = game.get();
    ctx.state = StatePlaying;
    chaser->update(&ctx);
}

// A catch turns play into dying; with catching off the game is over already, so the chase
// goes on without one.
void MoveStage::setCatching(bool catching)
{
    game->state = catching ? StatePlaying : StateDead;
}

bool MoveStage::caught() const
{
    return game->state == StateDying;
}

Vector3 MoveStage::startPosition()
{
    return StartPosition;
}

float MoveStage::fallLimit()
{
    return FallLimit;
}
