#include "app/game.h"

#include "assets/resource_cache.h"
#include "characters/player.h"
#include "scene/camera.h"
#include "world/world.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

// Builds the scene at start-up: two cameras, the tower, the player, and the first state.

namespace {
constexpr Vector3 FollowCameraStart{200.0f, 4000.0f, 0.0f};
constexpr Vector3 EditorCameraStart{200.0f, 500.0f, 0.0f};
// Both cameras look steeply down and toward -z (the follow camera's view ignores it).
constexpr Vector3 CameraTilt{-80.0f, 0.0f, 0.0f};
}

bool Game::assembleScene()
{
    const float aspect = static_cast<float>(static_cast<double>(windowWidth) / windowHeight);
    followCamera = std::make_unique<LookAtCamera>();
    followCamera->aspect = aspect;
    followCamera->position = FollowCameraStart;
    followCamera->rotation = CameraTilt;
    editorCamera = std::make_unique<Camera>();
    editorCamera->aspect = aspect;
    editorCamera->position = EditorCameraStart;
    editorCamera->rotation = CameraTilt;
    clearColor = Vector3{};

    world = std::make_unique<World>(WorldFile, WorldForPlay, resources.get());
    // Without levels there is nothing to play or edit.
    if (world->levelCount() < 1) {
        // The folder it ran in says which tower it was: the project's, a player's, another.
        std::error_code ignored;
        const std::string folder = std::filesystem::current_path(ignored).string();
        std::fprintf(stderr, "No levels: %s in %s is missing or does not hold a level count of 1 or more.\n",
                     WorldFile, folder.c_str());
        return false;
    }
    player = std::make_unique<Player>(PlayerMeshFile, resources.get());
    root->children.push_back(world.get());
    root->children.push_back(player.get());

    startPosition = StartPosition;
    play.startLife(StateGetReady, startPosition, 0);
    return true;
}
