// Two small X client jobs that xdotool cannot do, for the end-to-end scenarios.
//
//   xhelper close WINDOW   sends the window the WM_DELETE_WINDOW client message, exactly as a
//                          window manager does when the user clicks the close button (Xvfb runs
//                          no window manager, and xdotool's windowclose destroys the window
//                          instead of asking the client to close).
//   xhelper cursor         prints how many pixels of the pointer's current cursor image are not
//                          fully transparent: 0 while a program hides the cursor over its window.
//
// Built by the project (tests/CMakeLists.txt) against libX11; XFixes is opened at run
// time (libXfixes.so.3 ships with Mesa's GLX) so that no extra development package is needed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The layout of XFixesCursorImage from <X11/extensions/Xfixes.h>.
struct CursorImage {
    short x, y;
    unsigned short width, height;
    unsigned short xhot, yhot;
    unsigned long cursorSerial;
    unsigned long* pixels;
    Atom atom;
    const char* name;
};

int sendClose(Display* display, Window window)
{
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    Atom* offered = nullptr;
    int count = 0;
    bool supported = false;
    if (XGetWMProtocols(display, window, &offered, &count)) {
        for (int i = 0; i < count; ++i)
            supported = supported || offered[i] == deleteWindow;
        XFree(offered);
    }
    if (!supported) {
        std::fprintf(stderr, "window 0x%lx does not take part in WM_DELETE_WINDOW\n", window);
        return 2;
    }

    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

int printCursor(Display* display)
{
    void* library = dlopen("libXfixes.so.3", RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "libXfixes.so.3 not available: %s\n", dlerror());
        return 2;
    }
    using QueryExtension = int (*)(Display*, int*, int*);
    using GetCursorImage = CursorImage* (*)(Display*);
    auto query = reinterpret_cast<QueryExtension>(dlsym(library, "XFixesQueryExtension"));
    auto get = reinterpret_cast<GetCursorImage>(dlsym(library, "XFixesGetCursorImage"));
    int eventBase = 0, errorBase = 0;
    if (query == nullptr || get == nullptr || !query(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "the X server offers no XFIXES cursor images\n");
        return 2;
    }
    CursorImage* image = get(display);
    if (image == nullptr) {
        std::fprintf(stderr, "no cursor image\n");
        return 2;
    }
    long opaque = 0;
    const long size = static_cast<long>(image->width) * image->height;
    for (long i = 0; i < size; ++i) {
        if ((image->pixels[i] >> 24) & 0xff)
            ++opaque;
    }
    std::printf("%ld\n", opaque);
    XFree(image);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    int status = 2;
    if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        status = sendClose(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    else if (argc == 2 && std::strcmp(argv[1], "cursor") == 0)
        status = printCursor(display);
    else
        std::fprintf(stderr, "usage: xhelper close WINDOW | xhelper cursor\n");
    XCloseDisplay(display);
    return status;
}
