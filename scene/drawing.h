#pragma once

class Map;
class Mesh;
class Object;
class World;
struct RenderContext;

// How the scene's nodes reach the screen. The game installs its OpenGL drawing before it
// draws; programs that only simulate (the tower check, the content generator) install
// none, link no graphics library, and their renders draw nothing.
class Drawing {
public:
    virtual ~Drawing() = default;

    // Saves and restores the current matrix around a child's transform and drawing.
    virtual void pushMatrix() = 0;
    virtual void popMatrix() = 0;
    // Multiplies the current matrix by T(position) S(scale) Ry Rx Rz of the node.
    virtual void applyTransform(const Object& node) = 0;
    virtual void drawMesh(Mesh& mesh, RenderContext* ctx) = 0;
    virtual void drawMap(Map& map, RenderContext* ctx) = 0;
    virtual void drawWorld(World& world, RenderContext* ctx) = 0;
};

// The drawing every render goes through; null (the start) draws nothing. Not owned.
void installDrawing(Drawing* drawing);
Drawing* installedDrawing();
