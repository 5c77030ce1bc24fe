/*
 * Connects the scene's abstract drawing to fixed-function OpenGL: matrix pushes, a node's
 * transform, and each kind of drawable forwarded to its own draw.
 */
#include "scene/gl_drawing.h"

#include "assets/mesh.h"
#include "scene/drawing.h"
#include "scene/gl.h"
#include "world/map.h"
#include "world/world.h"

namespace {
class GlDrawing : public Drawing {
public:
    void pushMatrix() override { glPushMatrix(); }
    void popMatrix() override { glPopMatrix(); }
    // GL multiplies these onto the current matrix, so a vertex is turned about z, then x, then y,
    // then scaled, then moved.
    void applyTransform(const Object& node) override
    {
        glTranslatef(node.position.x, node.position.y, node.position.z);
        glScalef(node.scale.x, node.scale.y, node.scale.z);
        glRotatef(node.rotation.y, 0.0f, 1.0f, 0.0f);
        glRotatef(node.rotation.x, 1.0f, 0.0f, 0.0f);
        glRotatef(node.rotation.z, 0.0f, 0.0f, 1.0f);
    }
    void drawMesh(Mesh& mesh, RenderContext* ctx) override { mesh.draw(ctx); }
    void drawMap(Map& map, RenderContext* ctx) override { map.draw(ctx); }
    void drawWorld(World& world, RenderContext* ctx) override { world.draw(ctx); }
};
}

void installGlDrawing()
{
    // A static local lives for the whole program, so the installed pointer stays valid, and
    // repeated calls install the same object.
    static GlDrawing drawing;
    installDrawing(&drawing);
}
