/*
 * Walks the scene tree depth-first: update and render by default visit the children.
 * renderChildren brackets each child's transform and render in a push and pop of the installed
 * drawing's matrix, so no sibling inherits another's transform.
 */
#include "scene/object.h"

#include "scene/drawing.h"

#include <algorithm>

void Object::update(const FrameContext* ctx)
{
    updateChildren(ctx);
}

void Object::updateChildren(const FrameContext* ctx)
{
    for (Object* child : children)
        child->update(ctx);
}

void Object::render(RenderContext* ctx)
{
    renderChildren(ctx);
}

void Object::renderChildren(RenderContext* ctx)
{
    Drawing* drawing = installedDrawing();
    for (Object* child : children) {
        // With no drawing installed, nothing is pushed and applyTransform also does nothing, so
        // simulation-only programs still walk the tree.
        if (drawing != nullptr)
            drawing->pushMatrix();
        child->applyTransform();
        child->render(ctx);
        if (drawing != nullptr)
            drawing->popMatrix();
    }
}

void Object::applyTransform()
{
    if (Drawing* drawing = installedDrawing())
        drawing->applyTransform(*this);
}

void Object::removeChild(const Object* child)
{
    // Erase-remove drops every matching pointer in one pass.
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
}
