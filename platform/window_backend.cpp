// The window backend: a freeglut window showing the newest frame, keys and mouse, the error box overlay and the beep.
#include <GL/glew.h>
// GLEW first: it must come before any other OpenGL header.
#include <AL/al.h>
#include <AL/alc.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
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

extern const uint8_t kFontGlyphs[256 * 16];

namespace {

constexpr int kTickMilliseconds = 16;  // redraws about 60 times a second
constexpr auto kCloseGrace = std::chrono::seconds(5);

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
// The beep: one prepared tone, played from the program thread
// ---------------------------------------------------------------------------

struct Audio {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint buffer = 0, source = 0;
    bool ready = false;
};
Audio g_audio;

std::vector<int16_t> beep_samples() {
    constexpr int kRate = 44100;
    constexpr int kCount = kRate / 5;  // 0.2 s
    constexpr int kFade = kRate / 200;  // 5 ms against clicks at both ends
    constexpr double kTwoPi = 6.283185307179586;
    std::vector<int16_t> samples(kCount);
    for (int n = 0; n < kCount; ++n) {
        const double fade = std::min({1.0, n / double(kFade), (kCount - 1 - n) / double(kFade)});
        samples[n] = static_cast<int16_t>(std::lrint(9000.0 * fade * std::sin(kTwoPi * 783.99 * n / kRate)));
    }
    return samples;
}

// Without an audio device the beep stays silent; the runtime still holds.
void open_audio() {
    g_audio.device = alcOpenDevice(nullptr);
    if (!g_audio.device) return;
    g_audio.context = alcCreateContext(g_audio.device, nullptr);
    if (!g_audio.context || !alcMakeContextCurrent(g_audio.context)) return;
    const std::vector<int16_t> samples = beep_samples();
    alGetError();
    alGenBuffers(1, &g_audio.buffer);
    alBufferData(g_audio.buffer, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), 44100);
    alGenSources(1, &g_audio.source);
    alSourcei(g_audio.source, AL_BUFFER, static_cast<ALint>(g_audio.buffer));
    g_audio.ready = alGetError() == AL_NO_ERROR;
}

void play_beep() {
    if (!g_audio.ready) return;
    alSourceStop(g_audio.source);
    alSourcePlay(g_audio.source);
}

void close_audio() {
    if (g_audio.ready) {
        alSourceStop(g_audio.source);
        alDeleteSources(1, &g_audio.source);
        alDeleteBuffers(1, &g_audio.buffer);
    }
    alcMakeContextCurrent(nullptr);
    if (g_audio.context) alcDestroyContext(g_audio.context);
    if (g_audio.device) alcCloseDevice(g_audio.device);
    g_audio = Audio{};
}

// ---------------------------------------------------------------------------
// The window thread's view: the frame texture and where it lies in the window
// ---------------------------------------------------------------------------

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct ErrorBoxPicture {
    bool shown = false;
    uint64_t generation = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    Rect yes, no;  // buttons, in box pixels
    GLuint texture = 0;
};

struct View {
    Frame frame;  // the frame in the texture
    GLuint texture = 0;
    int texture_width = 0, texture_height = 0;
    bool full_screen = false;
    int windowed_width = 640, windowed_height = 400;
    bool left_down = false;
    bool closed = false;  // the window is gone: GLUT calls on it would end the process
    ErrorBoxPicture box;
};
View g_view;

int window_width() { return glutGet(GLUT_WINDOW_WIDTH); }
int window_height() { return glutGet(GLUT_WINDOW_HEIGHT); }

// Windowed, the frame fills the window; in full screen it keeps square pixels,
// centred between black bars.
Rect frame_rect() {
    const int w = window_width(), h = window_height();
    const Frame& frame = g_view.frame;
    if (!g_view.full_screen || frame.width <= 0 || frame.height <= 0) return {0, 0, w, h};
    const double scale = std::min(double(w) / frame.width, double(h) / frame.height);
    const int fw = static_cast<int>(std::lrint(frame.width * scale));
    const int fh = static_cast<int>(std::lrint(frame.height * scale));
    return {(w - fw) / 2, (h - fh) / 2, fw, fh};
}

Rect box_rect() {
    return {(window_width() - g_view.box.width) / 2, (window_height() - g_view.box.height) / 2, g_view.box.width,
            g_view.box.height};
}

// Window pixels to screen-image pixels: the inverse of frame_rect().
void window_to_image(int x, int y, double& image_x, double& image_y) {
    const Rect r = frame_rect();
    const Frame& frame = g_view.frame;
    if (frame.width <= 0 || r.w <= 0 || r.h <= 0) {
        image_x = x;
        image_y = y;
        return;
    }
    image_x = (x - r.x) * double(frame.width) / r.w;
    image_y = (y - r.y) * double(frame.height) / r.h;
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

void draw_texture(GLuint texture, const Rect& r) {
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

// ---------------------------------------------------------------------------
// The error box picture, drawn with the program's own 8 x 16 font
// ---------------------------------------------------------------------------

void fill_box_rect(ErrorBoxPicture& box, const Rect& r, uint32_t colour) {
    for (int y = std::max(0, r.y); y < std::min(box.height, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(box.width, r.x + r.w); ++x)
            box.pixels[size_t(y) * box.width + x] = colour;
}

void draw_box_text(ErrorBoxPicture& box, int x, int y, const std::string& text, uint32_t colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = kFontGlyphs + static_cast<uint8_t>(text[i]) * 16;
        for (int row = 0; row < 16; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if (glyph[row] & (0x80 >> bit)) fill_box_rect(box, {x + int(i) * 8 + bit, y + row, 1, 1}, colour);
    }
}

void draw_box_button(ErrorBoxPicture& box, const Rect& r, const std::string& label) {
    fill_box_rect(box, r, 0xFF404040);
    fill_box_rect(box, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, 0xFFE8E8E8);
    draw_box_text(box, r.x + (r.w - int(label.size()) * 8) / 2, r.y + (r.h - 16) / 2, label, 0xFF000000);
}

void render_error_box(ErrorBoxPicture& box, const std::string& title, const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    size_t columns = std::max<size_t>(title.size() + 2, 28);
    for (const std::string& line : lines) columns = std::max(columns, line.size() + 4);
    constexpr int kTitleHeight = 24, kButtonWidth = 80, kButtonHeight = 24;
    const int text_top = kTitleHeight + 12;
    const int buttons_top = text_top + int(lines.size()) * 16 + 12;
    box.width = int(columns) * 8;
    box.height = buttons_top + kButtonHeight + 12;
    box.pixels.assign(size_t(box.width) * box.height, 0xFF404040);
    fill_box_rect(box, {1, 1, box.width - 2, box.height - 2}, 0xFFD4D0C8);
    fill_box_rect(box, {1, 1, box.width - 2, kTitleHeight - 1}, 0xFF0A246A);
    draw_box_text(box, 8, 4, title, 0xFFFFFFFF);
    for (size_t i = 0; i < lines.size(); ++i) draw_box_text(box, 16, text_top + int(i) * 16, lines[i], 0xFF000000);
    const int left = (box.width - 2 * kButtonWidth - 16) / 2;
    box.yes = {left, buttons_top, kButtonWidth, kButtonHeight};
    box.no = {left + kButtonWidth + 16, buttons_top, kButtonWidth, kButtonHeight};
    draw_box_button(box, box.yes, "Yes");
    draw_box_button(box, box.no, "No");
}

void refresh_error_box() {
    std::string title, text;
    {
        std::lock_guard lock(g_shared.mutex);
        const bool up = g_shared.box_up && g_shared.box_answer < 0;
        if (!up || g_shared.box_generation == g_view.box.generation) {
            g_view.box.shown = up;
            return;
        }
        g_view.box.generation = g_shared.box_generation;
        title = g_shared.box_title;
        text = g_shared.box_text;
    }
    ErrorBoxPicture& box = g_view.box;
    render_error_box(box, title, text);
    int texture_width = 0, texture_height = 0;  // the box texture is respecified every time
    upload_texture(box.texture, texture_width, texture_height, box.width, box.height, box.pixels.data());
    box.shown = true;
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
            glutSetWindowTitle(request.text.c_str());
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
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (g_view.texture) draw_texture(g_view.texture, frame_rect());
    if (g_view.box.shown) draw_texture(g_view.box.texture, box_rect());
    glutSwapBuffers();
}

void on_tick(int) {
    if (g_program_done.load() || g_view.closed) {
        glutLeaveMainLoop();
        return;
    }
    apply_window_requests();
    if (take_newest_frame(g_view.frame))
        upload_texture(g_view.texture, g_view.texture_width, g_view.texture_height, g_view.frame.width,
                       g_view.frame.height, g_view.frame.pixels.data());
    refresh_error_box();
    glutPostRedisplay();
    glutTimerFunc(kTickMilliseconds, on_tick, 0);
}

void on_keyboard(unsigned char key, int, int) {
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
    if (code == 0 || error_box_up()) return;
    push_key(std::string(1, '\0') + static_cast<char>(code));
}

void on_mouse(int button, int state, int x, int y) {
    if (button != GLUT_LEFT_BUTTON) return;
    g_view.left_down = state == GLUT_DOWN;
    if (error_box_up()) {
        if (!g_view.left_down || !g_view.box.shown) return;
        const Rect r = box_rect();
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

void on_close() {
    g_view.closed = true;
    request_end();
    wake_error_box();
}

PlatformHooks window_hooks() {
    PlatformHooks hooks;
    hooks.window_request = queue_window_request;
    hooks.error_box = ask_error_box;
    hooks.play_beep = play_beep;
    hooks.beep_hold_seconds = 0.25;
    hooks.desktop_width = glutGet(GLUT_SCREEN_WIDTH);
    hooks.desktop_height = glutGet(GLUT_SCREEN_HEIGHT);
    return hooks;
}

}  // namespace

int run_window(int argc, char** argv, const std::function<void()>& body) {
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
    glutInitWindowSize(640, 400);
    glutCreateWindow("Untitled");
    if (const GLenum status = glewInit(); status != GLEW_OK)
        std::fprintf(stderr, "quellar: OpenGL loader: %s\n", reinterpret_cast<const char*>(glewGetErrorString(status)));
    glutDisplayFunc(on_display);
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
    glutTimerFunc(kTickMilliseconds, on_tick, 0);
    glutMainLoop();

    // Left because the program ended or the window was closed: in the latter
    // case the program thread stops at its next platform call.
    request_end();
    wake_error_box();
    const auto deadline = std::chrono::steady_clock::now() + kCloseGrace;
    while (!g_program_done.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!g_program_done.load()) {
        // A long computation that makes no platform call cannot be unwound.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    program.join();
    close_audio();
    return exit_code;
}
