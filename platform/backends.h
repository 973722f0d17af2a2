// The platform's backend plumbing: hooks, the headless script, the two run entries, key pushing and frame taking.
//
// Included only by the platform's own backends and core, the program's entry
// points, tools/, bench/ and tests/: the program itself sees platform.h alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// ---------------------------------------------------------------------------
// Backends: what the window and the headless runner plug into the core
// ---------------------------------------------------------------------------

struct WindowRequest {
    enum Kind { Resize, Move, Title, FullScreenOn, FullScreenOff } kind;
    int a = 0, b = 0;
    std::string text;
};

// The steps of writing a file, as a test may make them fail.
enum class FileStep { Write, Flush, Close, Rename };

struct PlatformHooks {
    // A window change asked for by the program (size, position, title, full screen).
    std::function<void(const WindowRequest&)> window_request;
    // Called on the program thread after each display_frame has filled a slot.
    std::function<void(uint64_t frame_number)> frame_presented;
    // Answers a runtime error box: true = Yes. Called on the program thread.
    std::function<bool(const std::string& title, const std::string& text)> error_box;
    // Plays the beep tone; the core then holds for `beep_hold_seconds`.
    std::function<void()> play_beep;
    double beep_hold_seconds = 0.25;
    // Called on the program thread while end_program waits and no key has come;
    // it may queue a key or end the run (the headless backend ends it, as nothing
    // else could type). Without it end_program simply waits.
    std::function<void()> key_wait;
    // Called on the program thread each time read_key finds the queue empty.
    std::function<void()> key_queue_empty;
    // How long read_key waits for a key when it finds the queue empty and the
    // program has drawn and presented nothing since its previous empty poll: it
    // is waiting for a key (a pause, a dialog), not running a scene. A key or the
    // end cuts the wait short. 0: such a poll returns at once.
    double idle_poll_wait_seconds = 0;
    // For tests: while the platform shows the screen by itself, every drawing
    // call and every poll of read_key hands it a snapshot (instead of one about
    // every 33 ms), so that a snapshot falls at every moment one could.
    bool snapshot_every_drawing = false;
    int desktop_width = 1920;
    int desktop_height = 1080;
    // For tests: asked before each step of writing a file, with the name the
    // file was opened under (the source, for a rename). A non-zero errno makes
    // the step fail as the system would have failed it with that error (a
    // failing close has still closed the file).
    std::function<int(FileStep step, const std::string& name)> file_fault;
};

// Resets every piece of platform state (images, queues, files, generator
// state 0x50000, frame slots) and installs the hooks. Call before run_program.
void platform_reset(PlatformHooks hooks);
// Runs the program body until it ends; returns normally on ProgramEnd.
void run_program(const std::function<void()>& body);

// Called from any thread by a backend.
void push_key(std::string key);
void push_mouse_event(double x, double y, bool left_down);
void request_end();  // the window was closed
bool end_requested();

// SIGTERM, SIGINT and SIGHUP then ask for the end as a closed window does:
// the handler only marks the end as asked for, and every platform call and
// wait sees the mark. A second such signal ends the process at once; one the
// process was started ignoring (nohup) stays ignored.
void catch_end_signals();
// The signal that asked for the end, or 0. Set before the end mark, so an
// end seen through it already tells this.
int end_signal();
// One line for standard error: "ended by SIGTERM" and the like.
std::string end_signal_message(int signal_number);
// The exit status after that signal: 128 + its number.
inline int end_signal_status(int signal_number) { return 128 + signal_number; }
// Removes the replacement files still being written (open_replacement_file):
// for an end that cannot wait for the program thread to unwind.
void discard_pending_replacements() noexcept;

// Frame slots: the backend takes the newest presented frame.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint64_t number = 0;
};
// Copies the newest frame not yet taken into `out`; false when none is new.
bool take_newest_frame(Frame& out);
// Hands the newest frame not yet taken to `show` in its slot, without a copy
// (the window uploads it from there); false when none is new.
bool show_newest_frame(const std::function<void(const Frame&)>& show);
uint64_t frames_presented();
// True while the platform shows the screen by itself (before the first display_frame).
bool automatic_display();
// Counters for tests and the benchmark.
uint64_t beeps_played();
double seconds_presenting();  // spent inside display_frame since the last reset

// ---------------------------------------------------------------------------
// The two backends
// ---------------------------------------------------------------------------

// Headless: keys and mouse events scripted by frame, frames counted, error
// boxes answered by a callback (Yes by default, each one recorded), beeps
// counted, no sound.
struct HeadlessScript {
    struct Mouse {
        double x = 0, y = 0;  // in screen pixels
        bool left_down = false;
    };
    // A key, or a mouse event in its place: both take their turn in the same
    // order, so a dialog that waits without presenting frames gets them in
    // the order scripted.
    struct Key {
        uint64_t frame;  // press when this many frames have been presented
        std::string key;
        std::optional<Mouse> mouse = std::nullopt;  // when set, this event instead of `key`
    };
    std::vector<Key> keys;
    std::optional<uint64_t> end_after_frames;  // then end as a window close would
    // A program that polls this many times in a row without presenting a frame
    // is waiting for a key (a pause, a prompt, a dialog). Scripted keys come
    // with frames, so none would ever come: the next scripted key is pressed at
    // once, and when none is left the run ends as a window close would. A
    // main-loop pass polls once per frame, far below this.
    uint64_t idle_polls_before_next_key = 100000;
    std::function<bool(const std::string& title, const std::string& text)> answer;  // default: Yes
    std::vector<std::string> error_boxes;  // "title|text" of every box shown
    int desktop_width = 1920;
    int desktop_height = 1080;
};
// The script must outlive the run. Keys due at frame 0 are queued at once.
PlatformHooks headless_hooks(HeadlessScript& script);
// "Esc", "Enter", "Space", "Backspace", "F1".."F12", "Up", "Down", "Left",
// "Right", "Home", "End", "PgUp", "PgDn", "Ctrl+A".."Ctrl+Z" or one printable
// character, as read_key would return it.
std::optional<std::string> key_from_name(std::string_view name);
// Runs `body` on the calling thread against the headless backend.
void run_headless(HeadlessScript& script, const std::function<void()>& body);

// Window: freeglut on the main thread, the body on a program thread. Returns
// the process exit code.
int run_window(int argc, char** argv, const std::function<void()>& body);
