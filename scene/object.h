#pragma once

#include "scene/vector3.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PlayState;
class ViewVolume;
struct RenderOptions;

// Handed to every update, once per physics step (the frame's keys held for all of its
// steps, its presses seen by the first); nobody keeps a pointer to it.
struct FrameContext {
    float dt = 0.0f;                 // seconds of this step
    PlayState* play = nullptr;       // what the characters step, not owned; null: no play
    int32_t state = 0;               // game state when the step began
    const uint8_t* keys = nullptr;   // key-state array indexed by SDL key symbol
    // Where the follow camera stands when the arrow keys steer relative to it; null when
    // they steer along the world's axes.
    const Vector3* steeringCamera = nullptr;
    const uint8_t* pressed = nullptr; // keys pressed since the last step, however briefly; same index
};

// The editor's cursor: the cell under the mouse on the edited level, and the code a click
// there would paint on which layer. The start values select no cell and no layer.
struct CellCursor {
    int32_t x = -1;
    int32_t z = -1;
    int32_t layer = -1;
    int32_t code = 0;
};

// Handed to every render, once per frame, and handed on unchanged to every descendant.
struct RenderContext {
    const ViewVolume* viewVolume = nullptr; // the frame's view in world coordinates; null: draw everything
    const RenderOptions* options = nullptr; // savings in drawing; null: all but laying item depths first
    bool editing = false;                   // the editor is open: its level previews the cursor's cell
    int32_t editedLevel = 0;                // the level the editor edits
    CellCursor cursor;                      // the editor's, previewed on the edited level
    bool hideInactiveLevels = false;        // while editing, the edited level is drawn alone
};

// A node of the scene: a transform, children it does not own, and string attributes.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    virtual void update(const FrameContext* ctx);
    virtual void updateChildren(const FrameContext* ctx);
    virtual void render(RenderContext* ctx);
    virtual void renderChildren(RenderContext* ctx);
    // Multiplies the current matrix by T(position) S(scale) Ry Rx Rz.
    virtual void applyTransform();

    // Drops every entry equal to child, keeping the order of the others.
    void removeChild(const Object* child);

    Vector3 position;                              // in the parent's space, world units
    Vector3 rotation;                              // degrees about x, y, z
    Vector3 scale{1.0f, 1.0f, 1.0f};
    std::vector<Object*> children;                 // not owned
    std::map<std::string, std::string> attributes; // filled from a mesh's attribute file
};
