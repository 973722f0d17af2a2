// The window backend: a freeglut window showing the newest frame, keys and mouse, the error box overlay, and the process's end when the window or the display goes.
#include <GL/glew.h>
// GLEW first: it must come before any other OpenGL header.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"
#include "platform/window_audio.h"
#include "platform/window_error_box.h"

namespace {

// The window thread looks for new frames, window requests and a changed error
// box this often, and redraws only when one of them (or the window system)
// asks for it: at most about the display's rate, and not at all while the
// picture stands still.
constexpr int kTickMilliseconds = 16;
// Every this many ticks the window thread makes sure the window still exists:
// another client may destroy it, and freeglut ignores that.
constexpr int kTicksPerWindowCheck = 6;
// How long the program thread may take to stop when the window or the display
// goes before the process ends without it.
constexpr auto kEndGrace = std::chrono::milliseconds(1500);
// A program polling for keys without drawing waits this long per empty poll;
// a key or the window's close ends the wait at once, a mouse event is taken at
// the next poll. Every wake-up costs a little, so not much shorter.
constexpr double kIdlePollWaitSeconds = 0.01;

// ---------------------------------------------------------------------------
// What the program thread and the window thread share
// ---------------------------------------------------------------------------

struct Shared {
    std::mutex mutex;
    std::condition_variable box_answered;
    std::deque<WindowRequest> requests;
    // The runtime error box: posted by the program thread, answered here.
    bool box_up = false;
    int box_answer = -1;  // -1 none yet, 0 No, 1 Yes
    uint64_t box_generation = 0;
    std::string box_title, box_text;
};
Shared g_shared;
std::atomic<bool> g_program_done{false};

void wake_error_box() {
    { std::lock_guard lock(g_shared.mutex); }
    g_shared.box_answered.notify_all();
}

void answer_error_box(bool yes) {
    {
        std::lock_guard lock(g_shared.mutex);
        if (!g_shared.box_up || g_shared.box_answer >= 0) return;
        g_shared.box_answer = yes ? 1 : 0;
    }
    g_shared.box_answered.notify_all();
}

bool error_box_up() {
    std::lock_guard lock(g_shared.mutex);
    return g_shared.box_up && g_shared.box_answer < 0;
}

// Program thread: shows the box and waits for its answer or the window's close.
bool ask_error_box(const std::string& title, const std::string& text) {
    std::unique_lock lock(g_shared.mutex);
    g_shared.box_title = title;
    g_shared.box_text = text;
    g_shared.box_answer = -1;
    g_shared.box_up = true;
    ++g_shared.box_generation;
    g_shared.box_answered.wait(lock, [] { return g_shared.box_answer >= 0 || end_requested(); });
    g_shared.box_up = false;
    return g_shared.box_answer == 1;
}

void queue_window_request(const WindowRequest& request) {
    std::lock_guard lock(g_shared.mutex);
    g_shared.requests.push_back(request);
}

// ---------------------------------------------------------------------------
// The end of the process when the window or the display goes
// ---------------------------------------------------------------------------

std::atomic<bool> g_program_started{false};

// The program thread stops first, at its next platform call; then the process
// ends at once, without going back into freeglut, whose window or display is
// gone. A long computation that makes no platform call cannot be unwound: after
// a grace period the process ends without waiting for it, taking away any
// image it was still writing. The program's files are plain descriptors, so
// nothing written is lost.
[[noreturn]] void end_process(int exit_code, const std::string& message) {
    request_end();
    wake_error_box();
    const auto deadline = std::chrono::steady_clock::now() + kEndGrace;
    while (g_program_started.load() && !g_program_done.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!g_program_done.load()) discard_pending_replacements();
    if (!message.empty()) std::fprintf(stderr, "quellar: %s\n", message.c_str());
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

std::string formatted(const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

// freeglut's fatal errors (no display, a broken connection it notices first).
void on_freeglut_error(const char* format, va_list args) { end_process(1, "freeglut: " + formatted(format, args)); }

void on_freeglut_warning(const char* format, va_list args) {
    std::fprintf(stderr, "quellar: freeglut: %s\n", formatted(format, args).c_str());
}

// ---------------------------------------------------------------------------
// The X window behind freeglut's: its identity, and whether it still exists
// ---------------------------------------------------------------------------

struct XWindow {
    Display* display = nullptr;
    Window window = 0;
    bool probing = false;      // window_exists() is asking
    bool probe_failed = false;  // ... and the window was not there
    std::atomic<bool> error_seen{false};
    int error_code = 0, request_code = 0;
};
XWindow g_x;

// An X error names a request that failed. One that says our window is gone
// (another client destroyed it) ends the process as a close would, at once:
// the OpenGL driver asked about the window and would go on with the answer it
// did not get. Any other error is reported by the next tick; Xlib calls this
// in the middle of its own work, so it takes note only.
int on_x_error(Display*, XErrorEvent* error) {
    const bool window_gone = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                             error->resourceid == g_x.window;
    if (g_x.probing) {
        g_x.probe_failed = g_x.probe_failed || window_gone;
        return 0;
    }
    // (freeglut destroys the window itself once the program has ended.)
    if (window_gone && !g_program_done.load()) end_process(0, "");
    g_x.error_code = error->error_code;
    g_x.request_code = error->request_code;
    g_x.error_seen = true;
    return 0;
}

// The display connection is gone (the server ended, or it dropped this
// client): Xlib would exit() with the program thread still running.
int on_x_connection_lost(Display*) { end_process(2, "the connection to the display was lost"); }

bool window_exists() {
    XSync(g_x.display, False);  // earlier errors reach the handler first
    g_x.probe_failed = false;
    g_x.probing = true;
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    XGetGeometry(g_x.display, g_x.window, &root, &x, &y, &width, &height, &border, &depth);
    g_x.probing = false;
    return !g_x.probe_failed;
}

// freeglut creates its window and makes its context current there; the X
// window is found through that context. Task bars and window managers name a
// window after its class.
void take_x_window(const char* program_name) {
    g_x.display = glXGetCurrentDisplay();
    g_x.window = glXGetCurrentDrawable();
    if (!g_x.display || !g_x.window) return;
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_connection_lost);
    std::string name = program_name;
    XClassHint hint;
    hint.res_name = name.data();
    hint.res_class = name.data();
    XSetClassHint(g_x.display, g_x.window, &hint);
}

// Ends the process, exit status 0, when the window has been destroyed from
// outside; reports any other X error in one line.
void check_x_window() {
    if (!g_x.display || !g_x.window) return;
    if (!window_exists()) end_process(0, "");
    if (g_x.error_seen.exchange(false)) {
        char text[256];
        XGetErrorText(g_x.display, g_x.error_code, text, sizeof text);
        std::fprintf(stderr, "quellar: X error ignored: %s (request %d)\n", text, g_x.request_code);
    }
}

// ---------------------------------------------------------------------------
// The window thread's view: the frame texture and where it lies in the window
// ---------------------------------------------------------------------------

struct View {
    int frame_width = 0, frame_height = 0;  // of the frame in the texture
    GLuint texture = 0;
    int texture_width = 0, texture_height = 0;
    bool full_screen = false;
    int windowed_width = 640, windowed_height = 400;
    int window_width = 640, window_height = 400;
    bool left_down = false;
    bool redraw = false;  // the picture changed since the window was last drawn
    int ticks_to_window_check = kTicksPerWindowCheck;
    // The error box over the frame.
    bool box_shown = false;
    uint64_t box_generation = 0;
    ErrorBoxPicture box;
    GLuint box_texture = 0;
};
View g_view;

// The window's size as freeglut last reported it (asking would cost a round
// trip to the X server each time).
int window_width() { return g_view.window_width; }
int window_height() { return g_view.window_height; }

// The frame keeps square pixels: scaled by one factor to fit the window and
// centred between black bars, windowed (resized from outside) as in full screen.
BoxRect frame_rect() {
    const int w = window_width(), h = window_height();
    const int fw = g_view.frame_width, fh = g_view.frame_height;
    if (fw <= 0 || fh <= 0) return {0, 0, w, h};
    const double scale = std::min(double(w) / fw, double(h) / fh);
    const int sw = static_cast<int>(std::lrint(fw * scale));
    const int sh = static_cast<int>(std::lrint(fh * scale));
    return {(w - sw) / 2, (h - sh) / 2, sw, sh};
}

BoxRect box_rect() {
    return {(window_width() - g_view.box.width) / 2, (window_height() - g_view.box.height) / 2, g_view.box.width,
            g_view.box.height};
}

// Window pixels to screen-image pixels: the inverse of frame_rect().
void window_to_image(int x, int y, double& image_x, double& image_y) {
    const BoxRect r = frame_rect();
    if (g_view.frame_width <= 0 || r.w <= 0 || r.h <= 0) {
        image_x = x;
        image_y = y;
        return;
    }
    image_x = (x - r.x) * double(g_view.frame_width) / r.w;
    image_y = (y - r.y) * double(g_view.frame_height) / r.h;
}

void upload_texture(GLuint& texture, int& texture_width, int& texture_height, int width, int height,
                    const uint32_t* pixels) {
    if (!texture) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // 0xAARRGGBB words are B, G, R, A bytes in memory.
    if (width != texture_width || height != texture_height) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
        texture_width = width;
        texture_height = height;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    }
}

void draw_texture(GLuint texture, const BoxRect& r) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(r.x, r.y);
    glTexCoord2f(1, 0);
    glVertex2i(r.x + r.w, r.y);
    glTexCoord2f(1, 1);
    glVertex2i(r.x + r.w, r.y + r.h);
    glTexCoord2f(0, 1);
    glVertex2i(r.x, r.y + r.h);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// Uploads the newest frame straight from its slot, when there is a new one.
void take_new_frame() {
    const bool taken = show_newest_frame([](const Frame& frame) {
        upload_texture(g_view.texture, g_view.texture_width, g_view.texture_height, frame.width, frame.height,
                       frame.pixels.data());
        g_view.frame_width = frame.width;
        g_view.frame_height = frame.height;
    });
    if (taken) g_view.redraw = true;
}

// Puts up, changes or takes down the error box as the program thread posts it.
void refresh_error_box() {
    std::string title, text;
    {
        std::lock_guard lock(g_shared.mutex);
        const bool up = g_shared.box_up && g_shared.box_answer < 0;
        if (!up || g_shared.box_generation == g_view.box_generation) {
            if (g_view.box_shown != up) g_view.redraw = true;
            g_view.box_shown = up;
            return;
        }
        g_view.box_generation = g_shared.box_generation;
        title = g_shared.box_title;
        text = g_shared.box_text;
    }
    render_error_box(g_view.box, title, text);
    int texture_width = 0, texture_height = 0;  // the box texture is respecified every time
    upload_texture(g_view.box_texture, texture_width, texture_height, g_view.box.width, g_view.box.height,
                   g_view.box.pixels.data());
    g_view.box_shown = true;
    g_view.redraw = true;
}

// ---------------------------------------------------------------------------
// GLUT callbacks (window thread)
// ---------------------------------------------------------------------------

void apply_window_requests() {
    std::deque<WindowRequest> requests;
    {
        std::lock_guard lock(g_shared.mutex);
        requests.swap(g_shared.requests);
    }
    for (const WindowRequest& request : requests) {
        switch (request.kind) {
        case WindowRequest::Resize:
            g_view.windowed_width = request.a;
            g_view.windowed_height = request.b;
            if (!g_view.full_screen) glutReshapeWindow(request.a, request.b);
            break;
        case WindowRequest::Move:
            if (!g_view.full_screen) glutPositionWindow(request.a, request.b);
            break;
        case WindowRequest::Title:
            // Task bars show the icon's name: it follows the title.
            glutSetWindowTitle(request.text.c_str());
            glutSetIconTitle(request.text.c_str());
            break;
        case WindowRequest::FullScreenOn:
            if (!g_view.full_screen) glutFullScreen();
            g_view.full_screen = true;
            break;
        case WindowRequest::FullScreenOff:
            if (g_view.full_screen) {
                glutLeaveFullScreen();
                glutReshapeWindow(g_view.windowed_width, g_view.windowed_height);
            }
            g_view.full_screen = false;
            break;
        }
    }
}

void on_display() {
    const int w = window_width(), h = window_height();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Black bars where the frame leaves room; a frame filling the window
    // covers every pixel itself.
    const BoxRect frame = frame_rect();
    if (!g_view.texture || frame.x > 0 || frame.y > 0 || frame.w < w || frame.h < h) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (g_view.texture) draw_texture(g_view.texture, frame);
    if (g_view.box_shown) draw_texture(g_view.box_texture, box_rect());
    glutSwapBuffers();
    g_view.redraw = false;
}

void on_reshape(int width, int height) {
    g_view.window_width = width;
    g_view.window_height = height;
    glutPostRedisplay();
}

// SIGTERM, SIGINT or SIGHUP ends the process as a close does, with the
// status that tells the signal.
void end_on_signal() {
    if (const int number = end_signal()) end_process(end_signal_status(number), end_signal_message(number));
}

void on_tick(int) {
    end_on_signal();
    if (g_program_done.load()) {
        glutLeaveMainLoop();
        return;
    }
    if (--g_view.ticks_to_window_check <= 0 || g_x.error_seen.load()) {
        g_view.ticks_to_window_check = kTicksPerWindowCheck;
        check_x_window();
    }
    apply_window_requests();
    take_new_frame();
    refresh_error_box();
    if (g_view.redraw) glutPostRedisplay();
    glutTimerFunc(kTickMilliseconds, on_tick, 0);
}

// Keys with Alt held belong to the window manager (Alt+F4 and the like), not
// to the program.
bool alt_held() { return (glutGetModifiers() & GLUT_ACTIVE_ALT) != 0; }

void on_keyboard(unsigned char key, int, int) {
    if (alt_held()) return;
    if (error_box_up()) {
        if (key == 'y' || key == 'Y' || key == 13) answer_error_box(true);
        if (key == 'n' || key == 'N' || key == 27) answer_error_box(false);
        return;
    }
    // Ctrl+letters, Esc and printable characters; other control bytes and Delete are no keys of the program.
    if ((key >= 1 && key <= 27) || (key >= 32 && key <= 126)) push_key(std::string(1, static_cast<char>(key)));
}

int extended_key_code(int glut_key) {
    switch (glut_key) {
    case GLUT_KEY_F1: return 59;
    case GLUT_KEY_F2: return 60;
    case GLUT_KEY_F3: return 61;
    case GLUT_KEY_F4: return 62;
    case GLUT_KEY_F5: return 63;
    case GLUT_KEY_F6: return 64;
    case GLUT_KEY_F7: return 65;
    case GLUT_KEY_F8: return 66;
    case GLUT_KEY_F9: return 67;
    case GLUT_KEY_F10: return 68;
    case GLUT_KEY_F11: return 133;
    case GLUT_KEY_F12: return 134;
    case GLUT_KEY_UP: return 72;
    case GLUT_KEY_DOWN: return 80;
    case GLUT_KEY_LEFT: return 75;
    case GLUT_KEY_RIGHT: return 77;
    case GLUT_KEY_HOME: return 71;
    case GLUT_KEY_END: return 79;
    case GLUT_KEY_PAGE_UP: return 73;
    case GLUT_KEY_PAGE_DOWN: return 81;
    default: return 0;
    }
}

void on_special(int key, int, int) {
    // freeglut also reports Shift, Ctrl, Alt and the like on their own: those
    // must not reach the program, or every Ctrl+S would bring a bogus key first.
    const int code = extended_key_code(key);
    if (code == 0 || alt_held() || error_box_up()) return;
    push_key(std::string(1, '\0') + static_cast<char>(code));
}

void on_mouse(int button, int state, int x, int y) {
    if (button != GLUT_LEFT_BUTTON) return;
    g_view.left_down = state == GLUT_DOWN;
    if (error_box_up()) {
        if (!g_view.left_down || !g_view.box_shown) return;
        const BoxRect r = box_rect();
        if (g_view.box.yes.contains(x - r.x, y - r.y)) answer_error_box(true);
        if (g_view.box.no.contains(x - r.x, y - r.y)) answer_error_box(false);
        return;
    }
    double image_x, image_y;
    window_to_image(x, y, image_x, image_y);
    push_mouse_event(image_x, image_y, g_view.left_down);
}

void on_motion(int x, int y) {
    if (error_box_up()) return;
    double image_x, image_y;
    window_to_image(x, y, image_x, image_y);
    push_mouse_event(image_x, image_y, g_view.left_down);
}

// The window manager closed the window (its close button, Alt+F4). freeglut
// also calls this as it tidies up after the program has ended by itself.
void on_close() {
    if (!g_program_done.load()) end_process(0, "");
}

PlatformHooks window_hooks() {
    PlatformHooks hooks;
    hooks.window_request = queue_window_request;
    hooks.error_box = ask_error_box;
    hooks.play_beep = play_beep;
    hooks.beep_hold_seconds = 0.25;
    hooks.idle_poll_wait_seconds = kIdlePollWaitSeconds;
    hooks.desktop_width = glutGet(GLUT_SCREEN_WIDTH);
    hooks.desktop_height = glutGet(GLUT_SCREEN_HEIGHT);
    return hooks;
}

}  // namespace

int run_window(int argc, char** argv, const std::function<void()>& body) {
    // Screen-sized buffers come and go (captures, the dialog's copy of the
    // screen, a new screen size). By default the C library keeps such a block
    // once one has been freed and serves the next from a heap that seldom
    // shrinks, so the resident memory would creep up by a screen at a time.
    // Blocks of a megabyte and more always go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    glutInitErrorFunc(on_freeglut_error);
    glutInitWarningFunc(on_freeglut_warning);
    glutInit(&argc, argv);
    // freeglut would exit() when the window manager closes the window, with
    // the program thread still running: on_close ends that thread first.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
    glutInitWindowSize(640, 400);
    glutCreateWindow("Untitled");
    take_x_window("quellar");
    if (const GLenum status = glewInit(); status != GLEW_OK)
        std::fprintf(stderr, "quellar: OpenGL loader: %s\n", reinterpret_cast<const char*>(glewGetErrorString(status)));
    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutKeyboardFunc(on_keyboard);
    glutSpecialFunc(on_special);
    glutMouseFunc(on_mouse);
    glutMotionFunc(on_motion);
    glutPassiveMotionFunc(on_motion);
    glutCloseFunc(on_close);
    open_audio();

    platform_reset(window_hooks());
    std::atomic<int> exit_code{0};
    g_program_done = false;
    std::thread program([&body, &exit_code] {
        try {
            run_program(body);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quellar: %s\n", e.what());
            exit_code = 1;
        } catch (...) {
            std::fprintf(stderr, "quellar: unexpected failure\n");
            exit_code = 1;
        }
        g_program_done = true;
    });
    g_program_started = true;
    glutTimerFunc(kTickMilliseconds, on_tick, 0);
    glutMainLoop();

    // The program has ended by itself, with the window still there; should
    // freeglut have left its loop for another reason, the program ends now.
    end_on_signal();
    if (!g_program_done.load()) end_process(0, "");
    program.join();
    close_audio();
    return exit_code;
}
