/*
 * Tests Object, the scene node: its defaults, the order in which applyTransform turns, scales and
 * moves, the update and render walks over children, removeChild, and children outliving a parent.
 * SceneGl loads the identity onto the model-view matrix and records the stack depth. At teardown
 * it checks that the depth is back to that value, so every push has its pop, and that no GL error
 * was raised. Recorder logs each overridden step into a shared vector and then calls the base
 * step, so the log shows the order in which the walks reach the nodes. Its render entry also
 * records the node's eye-space origin and the stack depth at that moment.
 */
#include "scene/object.h"

#include "scene/gl.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace testing_support;

namespace {

constexpr float Tolerance = 1e-4f;

struct Point {
    float x, y, z;
};

// The current model-view matrix applied to a point (OpenGL stores columns first).
Point modelViewTimes(const Point& p)
{
    // Column-major as in OpenGL: the translation is in m[12..14] and the point is taken with w =
    // 1.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    return Point{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                 m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

GLint modelViewDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

class SceneGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureGlWindow();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Depths are compared relative to this value, so the tests do not depend on the stack's
        // starting depth.
        baseDepth = modelViewDepth();
    }
    void TearDown() override
    {
        EXPECT_EQ(modelViewDepth(), baseDepth) << "a push without its pop";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    GLint baseDepth = 0;
};

// What a node saw when the walks reached it.
struct Visit {
    std::string what;  // "update A", "transform A", "render A", "children A"
    Point origin{};    // the node's origin in eye space at render time
    GLint depth = 0;   // model-view stack depth at render time
};

class Recorder : public Object {
public:
    // Keeps only a reference to the log, so the vector must outlive the recorder; each test
    // declares the log first.
    Recorder(std::string nodeName, std::vector<Visit>& visitLog) : name(std::move(nodeName)), log(visitLog) {}

    void update(const FrameContext* ctx) override
    {
        log.push_back({"update " + name});
        // Stored so tests can check that every node received the same context pointer.
        seen = ctx;
        // Calling the base step keeps the walk going into this node's children; without it the
        // subtree would be skipped.
        Object::update(ctx);
    }
    void render(RenderContext* ctx) override
    {
        // Captured before Object::render, so the origin reflects the transforms applied on the way
        // down to this node.
        log.push_back({"render " + name, modelViewTimes({0, 0, 0}), modelViewDepth()});
        rendered = ctx;
        Object::render(ctx);
    }
    void applyTransform() override
    {
        log.push_back({"transform " + name});
        Object::applyTransform();
    }

    std::string name;
    std::vector<Visit>& log;
    const FrameContext* seen = nullptr;
    RenderContext* rendered = nullptr;
};

// Overrides only the children step of the update walk.
class ChildrenOnly : public Object {
public:
    explicit ChildrenOnly(std::vector<Visit>& visitLog) : log(visitLog) {}
    // The only override, so the test shows Object::update on the parent reaches this step.
    void updateChildren(const FrameContext* ctx) override
    {
        log.push_back({"children C"});
        Object::updateChildren(ctx);
    }
    std::vector<Visit>& log;
};

std::vector<std::string> names(const std::vector<Visit>& log)
{
    std::vector<std::string> out;
    for (const Visit& v : log)
        out.push_back(v.what);
    return out;
}

} // namespace

TEST(ObjectDefaults, NewNodeSitsAtTheOriginUnrotatedUnscaledAndEmpty)
{
    const Object node;
    EXPECT_EQ(node.position.x, 0.0f);
    EXPECT_EQ(node.position.y, 0.0f);
    EXPECT_EQ(node.position.z, 0.0f);
    EXPECT_EQ(node.rotation.x, 0.0f);
    EXPECT_EQ(node.rotation.y, 0.0f);
    EXPECT_EQ(node.rotation.z, 0.0f);
    EXPECT_EQ(node.scale.x, 1.0f);
    EXPECT_EQ(node.scale.y, 1.0f);
    EXPECT_EQ(node.scale.z, 1.0f);
    EXPECT_TRUE(node.children.empty());
    EXPECT_TRUE(node.attributes.empty());
}

// Local points and where the node's transform puts them in the parent's space.
// Vertices turn about z, then x, then y, are then scaled along the parent's axes,
// and last moved.
struct TransformCase {
    const char* rule;
    Vector3 position, rotation, scale;
    Point local, expected;
};

void PrintTo(const TransformCase& c, std::ostream* os)
{
    *os << c.rule;
}

class TransformOrder : public SceneGl, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(TransformOrder, MovesLocalPointWhereTheNodeSays)
{
    const TransformCase& c = GetParam();
    Object node;
    node.position = c.position;
    node.rotation = c.rotation;
    node.scale = c.scale;
    // Multiplies onto the identity that SetUp loaded, so the matrix is the node's transform alone.
    node.applyTransform();
    const Point p = modelViewTimes(c.local);
    EXPECT_NEAR(p.x, c.expected.x, Tolerance) << c.rule;
    EXPECT_NEAR(p.y, c.expected.y, Tolerance) << c.rule;
    EXPECT_NEAR(p.z, c.expected.z, Tolerance) << c.rule;
}

// Traced for "all five together": roll 90 takes (1,0,0) to (0,1,0), pitch 90 takes it to (0,0,1),
// yaw 90 takes it to (1,0,0). Scaling by (2,3,4) gives (2,0,0), and the move gives (3,2,3).
INSTANTIATE_TEST_SUITE_P(
    Object, TransformOrder,
    ::testing::Values(
        TransformCase{"yaw turns +x toward -z, then the move", {10, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {10, 0, -1}},
        TransformCase{"scale follows the yaw: stretch along the parent's x", {0, 0, 0}, {0, 90, 0}, {2, 1, 1},
                      {1, 0, 0}, {0, 0, -1}},
        TransformCase{"scale follows the yaw: local z lands on parent x and is stretched", {0, 0, 0}, {0, 90, 0},
                      {2, 1, 1}, {0, 0, 1}, {2, 0, 0}},
        TransformCase{"pitch before yaw", {0, 0, 0}, {90, 90, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 0}},
        TransformCase{"roll before pitch", {0, 0, 0}, {90, 0, 90}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}},
        TransformCase{"the move is not scaled", {5, 0, 0}, {0, 0, 0}, {2, 2, 2}, {1, 0, 0}, {7, 0, 0}},
        TransformCase{"all five together", {1, 2, 3}, {90, 90, 90}, {2, 3, 4}, {1, 0, 0}, {3, 2, 3}}));

TEST_F(SceneGl, TransformMultipliesTheMatrixAlreadyLoaded)
{
    // The node's transform must multiply onto this, so (1,0,0) goes to (10,0,-1) and then +100 in
    // x gives (110,0,-1).
    glTranslatef(100.0f, 0.0f, 0.0f);
    Object node;
    node.position = {10, 0, 0};
    node.rotation = {0, 90, 0};
    node.applyTransform();
    const Point p = modelViewTimes({1, 0, 0});
    EXPECT_NEAR(p.x, 110.0f, Tolerance);
    EXPECT_NEAR(p.y, 0.0f, Tolerance);
    EXPECT_NEAR(p.z, -1.0f, Tolerance);
}

TEST_F(SceneGl, UpdateVisitsEachSubtreeCompletelyBeforeTheNextSibling)
{
    std::vector<Visit> log;
    Object root;
    // Children hold raw pointers to these stack objects; the nodes are not owned by their parents
    // here.
    Recorder a("A", log), a1("A1", log), a2("A2", log), b("B", log);
    a.children = {&a1, &a2};
    root.children = {&a, &b};

    FrameContext ctx;
    // The expected order is depth-first: a node, then all of its subtree, then the next sibling.
    root.update(&ctx);

    EXPECT_EQ(names(log), (std::vector<std::string>{"update A", "update A1", "update A2", "update B"}));
    for (const Recorder* r : {&a, &a1, &a2, &b})
        EXPECT_EQ(r->seen, &ctx) << r->name << " got another context";
}

TEST_F(SceneGl, UpdateReachesANodeThatOverridesOnlyItsChildrenStep)
{
    std::vector<Visit> log;
    Object root;
    ChildrenOnly c(log);
    Recorder leaf("L", log);
    c.children = {&leaf};
    root.children = {&c};

    FrameContext ctx;
    root.update(&ctx);

    // No "update C" entry appears because ChildrenOnly does not override update; the walk still
    // reaches its children step and then the leaf.
    EXPECT_EQ(names(log), (std::vector<std::string>{"children C", "update L"}));
}

TEST_F(SceneGl, RenderBracketsEachChildSoItsTransformCoversOnlyItsSubtree)
{
    std::vector<Visit> log;
    Object root;
    Recorder a("A", log), a1("A1", log), b("B", log);
    a.position = {1, 0, 0};
    a1.position = {10, 0, 0};
    b.position = {100, 0, 0};
    a.children = {&a1};
    root.children = {&a, &b};

    RenderContext ctx;
    // The root itself is not recorded. For each child the order is transform, render, then that
    // child's own children.
    root.render(&ctx);

    ASSERT_EQ(names(log), (std::vector<std::string>{"transform A", "render A", "transform A1", "render A1",
                                                     "transform B", "render B"}));
    const GLint base = baseDepth;
    // One push per level: A renders at base+1 and A1 at base+2 inside A's push. B returns to
    // base+1 only if A's push was popped first.
    EXPECT_EQ(log[1].depth, base + 1);
    EXPECT_NEAR(log[1].origin.x, 1.0f, Tolerance);
    EXPECT_EQ(log[3].depth, base + 2);
    // A's x of 1 plus A1's local 10 gives 11.
    EXPECT_NEAR(log[3].origin.x, 11.0f, Tolerance) << "a child inherits its parent's transform";
    EXPECT_EQ(log[5].depth, base + 1);
    EXPECT_NEAR(log[5].origin.x, 100.0f, Tolerance) << "a sibling must not inherit A's transform";
    for (const Recorder* r : {&a, &a1, &b})
        EXPECT_EQ(r->rendered, &ctx) << r->name << " got another context";
}

TEST_F(SceneGl, RootTransformHasNoEffectOnDrawing)
{
    std::vector<Visit> log;
    Object root;
    root.position = {1000, 2000, 3000};
    root.rotation = {45, 45, 45};
    root.scale = {5, 5, 5};
    Recorder child("C", log);
    child.position = {1, 2, 3};
    root.children = {&child};

    // The child's origin equals its own position, so the root's position, rotation and scale are
    // not applied during the walk. The null context is passed through without being used by a bare
    // Object.
    root.render(nullptr);

    ASSERT_EQ(log.size(), 2u);
    EXPECT_NEAR(log[1].origin.x, 1.0f, Tolerance);
    EXPECT_NEAR(log[1].origin.y, 2.0f, Tolerance);
    EXPECT_NEAR(log[1].origin.z, 3.0f, Tolerance);
}

TEST_F(SceneGl, NodeWithoutChildrenLeavesTheMatrixAsItWas)
{
    // A lone node's own position of 7 is not applied either, since transforms are applied only
    // around children; the matrix must come back unchanged.
    glTranslatef(3.0f, 4.0f, 5.0f);
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    Object lone;
    lone.position = {7, 7, 7};
    FrameContext fctx;
    lone.update(&fctx);
    lone.render(nullptr);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]) << "element " << i;
}

TEST(ObjectChildren, RemovingAChildDropsEveryEntryOfItAndKeepsTheOthersInOrder)
{
    Object parent, a, b, c, d;
    // &a appears three times, and one call must remove every entry of it while b, c and d keep
    // their order.
    parent.children = {&a, &b, &a, &c, &d, &a};
    parent.removeChild(&a);
    EXPECT_EQ(parent.children, (std::vector<Object*>{&b, &c, &d}));
    parent.removeChild(&a);
    EXPECT_EQ(parent.children, (std::vector<Object*>{&b, &c, &d})) << "removing an absent child changes nothing";
}

TEST_F(SceneGl, DestroyingAParentLeavesItsChildrenUsable)
{
    std::vector<Visit> log;
    Recorder child("C", log);
    auto parent = std::make_unique<Object>();
    parent->children = {&child};
    // Destroys the parent while the child is still listed in it; the child must stay usable
    // afterwards, attached to a new node and walked again.
    parent.reset();

    Object other;
    other.children = {&child};
    FrameContext ctx;
    other.update(&ctx);
    other.render(nullptr);
    EXPECT_EQ(names(log), (std::vector<std::string>{"update C", "transform C", "render C"}));
}
