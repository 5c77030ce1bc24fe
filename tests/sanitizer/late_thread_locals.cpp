// A small thread-local block in a library opened at run time, the way the OpenGL
// driver keeps its own. glibc hands such a block out with malloc, so now and then
// it starts 16 bytes into a page.
extern "C" char* touchLateThreadLocal();

namespace {
constexpr int blockSize = 24;
__thread char block[blockSize];
}

extern "C" char* touchLateThreadLocal() {
    block[0] = 1;
    return block;
}
