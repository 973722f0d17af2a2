// The platform runtime: program lifetime, frame slots, key and mouse queues, error box, beep and program end.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/core/core_state.h"

namespace platform_core {
namespace {

using Clock = std::chrono::steady_clock;

// Drawing calls between two looks at the clock while the platform shows the
// screen by itself: keeps note_drawing() down to a counter in hot loops.
constexpr unsigned kDrawsPerClockCheck = 64;
constexpr auto kAutomaticInterval = std::chrono::milliseconds(33);
constexpr size_t kMouseQueueCapacity = 16;
constexpr int kFrameSlotCount = 3;

PlatformHooks g_hooks;
std::atomic<bool> g_end{false};
// The signal that asked for the end; kept across resets, so that one that
// came while the platform was being set up is not lost.
std::atomic<int> g_end_signal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");
std::atomic<uint64_t> g_beeps{0};

// --- Key queue, filled from any thread.
std::mutex g_key_mutex;
std::condition_variable g_key_arrived;
std::deque<std::string> g_keys;

// --- Mouse queue, filled from any thread; the current event is the program thread's.
struct MouseEvent {
    double x = 0, y = 0;
    bool left_down = false;
};
std::mutex g_mouse_mutex;
std::deque<MouseEvent> g_mouse_events;
MouseEvent g_current_mouse;

// --- Frame slots. The program thread writes a slot it has marked Writing and
// the window thread copies one it has marked Reading; the mutex guards only
// these marks, never the copies.
enum class SlotState { Free, Writing, Ready, Reading };
struct Slot {
    Frame frame;
    SlotState state = SlotState::Free;
    uint64_t sequence = 0;
    // The image the frame was copied from, and that image's stamp then: rows
    // stamped later have been drawn on since.
    uint64_t image_id = 0;
    uint64_t image_stamp = 0;
    RowNotes notes;  // of frame.pixels
};
std::mutex g_slot_mutex;
Slot g_slots[kFrameSlotCount];
// Where the rows of g_pixels_away wait: the slot that took its pixels, and
// the stamp of the older copy it got back (rows stamped later are waiting).
// That slot holds the newest frame until the next one, and only this thread
// writes slots, so the rows hold still there until they are brought back.
int g_away_slot = -1;
uint64_t g_away_stamp = 0;
uint64_t g_sequence = 0;  // orders every frame handed to the slots
int g_newest = -1;        // the slot holding the newest frame, shown or not
bool g_presented_any = false;
std::vector<DrawnText> g_presented_texts;

std::atomic<uint64_t> g_frames_presented{0};
Clock::duration g_presenting{};  // the program thread's alone
std::atomic<bool> g_automatic{true};

// Program-thread bookkeeping of the automatic display; the hooks may ask for
// a snapshot at every drawing call instead.
unsigned g_draws_since_check = 0;
unsigned g_draws_per_check = kDrawsPerClockCheck;
Clock::duration g_automatic_interval = kAutomaticInterval;
Clock::time_point g_last_snapshot;

// The drawing activity at read_key's last empty poll, and how many empty
// polls in a row have found it unchanged.
uint64_t g_activity_at_empty_poll = ~uint64_t{0};
unsigned g_idle_polls = 0;
// A loop that waits for a key polls thousands of times a millisecond; a loop
// that works between polls (the globe polls after each of its 150 rows, some
// of which draw nothing) polls a few hundred times between two frames at most.
constexpr unsigned kIdlePollsBeforeWaiting = 1000;

bool g_full_screen = false;

bool holds_copy_of(const Slot& slot, const Image& image) {
    return slot.image_id == image.id && slot.frame.width == image.width && slot.frame.height == image.height &&
           slot.frame.pixels.size() == image.pixels.size() &&
           slot.notes.cleared_to.size() == image.notes.cleared_to.size();
}

// Copies the image's rows stamped after `stamp` from one of its copies to
// another, in runs of rows, with their notes; rows keep_first..keep_last are left alone.
void copy_rows_stamped_after(const Image& image, uint64_t stamp, const std::vector<uint32_t>& from,
                             const RowNotes& from_notes, std::vector<uint32_t>& to, RowNotes& to_notes,
                             int64_t keep_first = 1, int64_t keep_last = 0) {
    const size_t width = static_cast<size_t>(image.width);
    const int64_t height = image.height;
    const auto changed = [&](int64_t y) {
        return (y < keep_first || y > keep_last) && image.row_stamp[static_cast<size_t>(y)] > stamp;
    };
    for (int64_t y = 0; y < height;) {
        if (!changed(y)) {
            ++y;
            continue;
        }
        int64_t last = y;
        while (last + 1 < height && changed(last + 1)) ++last;
        std::copy(from.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * width),
                  from.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(last + 1) * width),
                  to.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * width));
        std::copy(from_notes.cleared_to.begin() + y, from_notes.cleared_to.begin() + last + 1,
                  to_notes.cleared_to.begin() + y);
        std::copy(from_notes.written.begin() + y, from_notes.written.begin() + last + 1, to_notes.written.begin() + y);
        y = last + 1;
    }
}

// Brings a slot's copy of the screen up to date: the rows drawn on since it
// last took this image, or the whole image when it holds another one. A
// comet's frame changes a few rows of a large screen.
void copy_changed_rows(Slot& slot, Image& image) {
    Frame& frame = slot.frame;
    if (!holds_copy_of(slot, image)) {
        frame.pixels.assign(image.pixels.begin(), image.pixels.end());
        slot.notes = image.notes;
    } else {
        copy_rows_stamped_after(image, slot.image_stamp, image.pixels, image.notes, frame.pixels, slot.notes);
    }
    frame.width = image.width;
    frame.height = image.height;
    slot.image_id = image.id;
    slot.image_stamp = image.stamp;
    image.stamp += 1;
}

// Hands the image's pixels to the slot, taking the slot's older copy of the
// same image in exchange: the rows drawn on since are left waiting.
void swap_into_slot(Slot& slot, int index, Image& image) {
    std::swap(slot.frame.pixels, image.pixels);
    std::swap(slot.notes, image.notes);
    g_pixels_away = &image;
    g_away_slot = index;
    g_away_stamp = slot.image_stamp;
    slot.image_stamp = image.stamp;
    image.stamp += 1;
}

// Hands the screen to a slot: a free one, or the oldest frame not yet shown.
// The slot holding the newest frame is kept, since captures read it. Texts are
// recorded for presented frames only, so that they never depend on timing.
// A presented frame swaps the pixels in where it can (`swap`); an automatic
// snapshot, taken in the middle of a drawing call, always copies.
void fill_slot(Image& image, uint64_t number, bool presented, bool swap) {
    // Waiting rows come from the newest slot, which this fill makes older.
    if (g_pixels_away) bring_back_pixels(*g_pixels_away);
    int index = -1;
    {
        std::lock_guard lock(g_slot_mutex);
        for (int i = 0; i < kFrameSlotCount; ++i) {
            if (i != g_newest && g_slots[i].state == SlotState::Free) {
                index = i;
                break;
            }
        }
        if (index < 0) {
            for (int i = 0; i < kFrameSlotCount; ++i) {
                if (i != g_newest && g_slots[i].state == SlotState::Ready &&
                    (index < 0 || g_slots[i].sequence < g_slots[index].sequence))
                    index = i;
            }
        }
        // At most one slot is being read and one holds the newest frame, so a
        // third one is always there.
        g_slots[index].state = SlotState::Writing;
    }
    if (swap && holds_copy_of(g_slots[index], image)) {
        swap_into_slot(g_slots[index], index, image);
    } else {
        copy_changed_rows(g_slots[index], image);
    }
    g_slots[index].frame.number = number;
    std::vector<DrawnText> texts;
    if (presented) texts = text_log_snapshot();
    std::lock_guard lock(g_slot_mutex);
    g_slots[index].state = SlotState::Ready;
    g_slots[index].sequence = ++g_sequence;
    g_newest = index;
    if (presented) {
        g_presented_any = true;
        g_presented_texts = std::move(texts);
    }
}

void take_automatic_snapshot() {
    g_last_snapshot = Clock::now();
    fill_slot(screen(), g_frames_presented.load(std::memory_order_relaxed), false, false);
}

void snapshot_if_due() {
    if (Clock::now() - g_last_snapshot >= g_automatic_interval) take_automatic_snapshot();
}

std::optional<std::string> pop_key() {
    std::lock_guard lock(g_key_mutex);
    if (g_keys.empty()) return std::nullopt;
    std::string key = std::move(g_keys.front());
    g_keys.pop_front();
    return key;
}

void discard_keys() {
    std::lock_guard lock(g_key_mutex);
    g_keys.clear();
}

void request_window(WindowRequest request) {
    check_end();
    if (g_hooks.window_request) g_hooks.window_request(request);
}

// Holds the program thread, ending it at once when the window is closed.
void hold(double seconds) {
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        check_end();
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, std::chrono::milliseconds(10)));
    }
    check_end();
}

}  // namespace

const PlatformHooks& hooks() { return g_hooks; }

void bring_back_pixels(Image& image, int64_t keep_first, int64_t keep_last) {
    if (&image != g_pixels_away) return;
    g_pixels_away = nullptr;
    const Slot& slot = g_slots[g_away_slot];
    copy_rows_stamped_after(image, g_away_stamp, slot.frame.pixels, slot.notes, image.pixels, image.notes,
                            keep_first, keep_last);
}

void check_end() {
    if (g_end.load(std::memory_order_relaxed)) throw ProgramEnd{};
}

void note_drawing() {
    check_end();
    ++g_drawing_activity;
    if (!g_automatic.load(std::memory_order_relaxed)) return;
    if (++g_draws_since_check < g_draws_per_check) return;
    g_draws_since_check = 0;
    snapshot_if_due();
}

bool newest_presented_frame(Frame& out) {
    int index;
    {
        std::lock_guard lock(g_slot_mutex);
        if (!g_presented_any || g_newest < 0) return false;
        index = g_newest;
    }
    // Only this (program) thread writes slots, so the newest one holds still.
    out = g_slots[index].frame;
    return true;
}

void reset_queues_and_frames() {
    {
        std::lock_guard lock(g_key_mutex);
        g_keys.clear();
    }
    {
        std::lock_guard lock(g_mouse_mutex);
        g_mouse_events.clear();
    }
    g_current_mouse = MouseEvent{};
    g_pixels_away = nullptr;
    g_away_slot = -1;
    {
        std::lock_guard lock(g_slot_mutex);
        for (Slot& slot : g_slots) {
            slot.state = SlotState::Free;
            slot.sequence = 0;
            slot.frame = Frame{};
            slot.image_id = 0;
            slot.image_stamp = 0;
            slot.notes = RowNotes{};
        }
        g_sequence = 0;
        g_newest = -1;
        g_presented_any = false;
        g_presented_texts.clear();
    }
    g_frames_presented = 0;
    g_presenting = {};
    g_automatic = true;
    g_end = g_end_signal.load() != 0;
    g_beeps = 0;
    g_draws_since_check = 0;
    g_draws_per_check = g_hooks.snapshot_every_drawing ? 1 : kDrawsPerClockCheck;
    g_automatic_interval = g_hooks.snapshot_every_drawing ? Clock::duration::zero() : Clock::duration(kAutomaticInterval);
    g_last_snapshot = Clock::now();
    g_drawing_activity = 0;
    g_activity_at_empty_poll = ~uint64_t{0};
    g_idle_polls = 0;
    g_full_screen = false;
}

}  // namespace platform_core

using namespace platform_core;

// ---------------------------------------------------------------------------
// Lifetime
// ---------------------------------------------------------------------------

void platform_reset(PlatformHooks new_hooks) {
    g_hooks = std::move(new_hooks);
    reset_images();
    reset_random();
    reset_files();
    reset_queues_and_frames();
}

void run_program(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramEnd&) {
        // The normal way out: end_program, a "No" in an error box or a closed window.
    }
}

void request_end() {
    {
        // Under the key lock, so that a waiting end_program cannot miss it.
        std::lock_guard lock(g_key_mutex);
        g_end = true;
    }
    g_key_arrived.notify_all();
}

bool end_requested() { return g_end.load(); }

namespace {

// Marks the end as asked for, and nothing more: every platform call and every
// wait looks at the mark (waits at least every few tens of milliseconds).
void on_end_signal(int number) {
    g_end_signal.store(number);
    g_end.store(true);
}

}  // namespace

void catch_end_signals() {
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    // Calls under way in other threads go on; a second signal finds the
    // default action back and ends the process at once.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored from the start stays ignored (nohup, a job started in the background).
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(number, &action, nullptr);
    }
}

int end_signal() { return g_end_signal.load(); }

std::string end_signal_message(int signal_number) {
    switch (signal_number) {
        case SIGTERM: return "ended by SIGTERM";
        case SIGINT: return "ended by SIGINT";
        case SIGHUP: return "ended by SIGHUP";
        default: return "ended by signal " + std::to_string(signal_number);
    }
}

void check_end_request() { check_end(); }

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

void display_frame() {
    check_end();
    const Clock::time_point start = Clock::now();
    // The first call switches the automatic display off; its one last snapshot
    // is the screen as it stands now, which is what every later call copies too.
    const uint64_t number = g_frames_presented.load(std::memory_order_relaxed) + 1;
    fill_slot(screen(), number, true, true);
    ++g_drawing_activity;
    g_automatic = false;
    g_frames_presented = number;
    g_presenting += Clock::now() - start;
    if (g_hooks.frame_presented) g_hooks.frame_presented(number);
}

bool show_newest_frame(const std::function<void(const Frame&)>& show) {
    int index;
    {
        std::lock_guard lock(g_slot_mutex);
        if (g_newest < 0 || g_slots[g_newest].state != SlotState::Ready) return false;
        index = g_newest;
        g_slots[index].state = SlotState::Reading;
        // Older frames still waiting will never be shown now.
        for (Slot& slot : g_slots)
            if (slot.state == SlotState::Ready) slot.state = SlotState::Free;
    }
    show(g_slots[index].frame);
    std::lock_guard lock(g_slot_mutex);
    g_slots[index].state = SlotState::Free;
    return true;
}

bool take_newest_frame(Frame& out) {
    return show_newest_frame([&out](const Frame& frame) {
        out.width = frame.width;
        out.height = frame.height;
        out.number = frame.number;
        out.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    });
}

uint64_t frames_presented() { return g_frames_presented.load(); }

double seconds_presenting() { return std::chrono::duration<double>(g_presenting).count(); }

bool automatic_display() { return g_automatic.load(); }

std::vector<DrawnText> presented_texts() {
    std::lock_guard lock(g_slot_mutex);
    return g_presented_texts;
}

// ---------------------------------------------------------------------------
// Keyboard and mouse
// ---------------------------------------------------------------------------

void push_key(std::string key) {
    {
        std::lock_guard lock(g_key_mutex);
        if (g_keys.size() >= static_cast<size_t>(kKeyQueueCapacity)) return;  // a full queue drops the key
        g_keys.push_back(std::move(key));
    }
    g_key_arrived.notify_all();
}

std::string read_key() {
    check_end();
    if (g_automatic.load(std::memory_order_relaxed)) snapshot_if_due();
    if (std::optional<std::string> key = pop_key()) return *key;
    if (g_hooks.key_queue_empty) g_hooks.key_queue_empty();
    // A loop that only polls would keep a core busy: once it has polled on and
    // on with nothing drawn or presented, let it wait a moment for a key. A
    // scene draws and presents between polls and never waits; nor does it give
    // up its time slice, which costs a system call per poll (the globe polls
    // after each of its rows).
    g_idle_polls = g_drawing_activity == g_activity_at_empty_poll ? g_idle_polls + 1 : 0;
    g_activity_at_empty_poll = g_drawing_activity;
    if (g_idle_polls >= kIdlePollsBeforeWaiting && g_hooks.idle_poll_wait_seconds > 0) {
        std::unique_lock lock(g_key_mutex);
        g_key_arrived.wait_for(lock, std::chrono::duration<double>(g_hooks.idle_poll_wait_seconds),
                               [] { return !g_keys.empty() || g_end.load(); });
    } else if (g_idle_polls > 0) {
        std::this_thread::yield();
    }
    return "";
}

void push_mouse_event(double x, double y, bool left_down) {
    std::lock_guard lock(g_mouse_mutex);
    if (g_mouse_events.size() >= kMouseQueueCapacity) g_mouse_events.pop_front();
    g_mouse_events.push_back(MouseEvent{x, y, left_down});
}

bool take_mouse_event() {
    check_end();
    std::lock_guard lock(g_mouse_mutex);
    if (g_mouse_events.empty()) return false;
    g_current_mouse = g_mouse_events.front();
    g_mouse_events.pop_front();
    return true;
}

double mouse_x() { return g_current_mouse.x; }
double mouse_y() { return g_current_mouse.y; }
bool mouse_button(int button) { return button == 1 && g_current_mouse.left_down; }

std::optional<std::string> key_from_name(std::string_view name) {
    struct Named {
        std::string_view name;
        int code;
        bool extended;
    };
    static constexpr Named kNames[] = {
        {"Esc", 27, false},    {"Enter", 13, false},  {"Space", 32, false}, {"Backspace", 8, false},
        {"F1", 59, true},      {"F2", 60, true},      {"F3", 61, true},     {"F4", 62, true},
        {"F5", 63, true},      {"F6", 64, true},      {"F7", 65, true},     {"F8", 66, true},
        {"F9", 67, true},      {"F10", 68, true},     {"F11", 133, true},   {"F12", 134, true},
        {"Up", 72, true},      {"Down", 80, true},    {"Left", 75, true},   {"Right", 77, true},
        {"Home", 71, true},    {"End", 79, true},     {"PgUp", 73, true},   {"PgDn", 81, true},
    };
    for (const Named& named : kNames) {
        if (named.name != name) continue;
        std::string key;
        if (named.extended) key.push_back('\0');
        key.push_back(static_cast<char>(named.code));
        return key;
    }
    if (name.size() == 6 && name.substr(0, 5) == "Ctrl+" && name[5] >= 'A' && name[5] <= 'Z')
        return std::string(1, static_cast<char>(name[5] - 'A' + 1));
    if (name.size() == 1 && name[0] >= 32 && name[0] <= 126) return std::string(name);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

void move_window(int x, int y) { request_window({WindowRequest::Move, x, y, {}}); }

void set_window_title(std::string_view title) { request_window({WindowRequest::Title, 0, 0, std::string(title)}); }

// The program has no icon of its own to show.
void set_window_icon() { check_end(); }

void set_full_screen(bool on) {
    request_window({on ? WindowRequest::FullScreenOn : WindowRequest::FullScreenOff, 0, 0, {}});
    g_full_screen = on;
}

bool is_full_screen() { return g_full_screen; }

// ---------------------------------------------------------------------------
// Runtime errors, beep and the end of the program
// ---------------------------------------------------------------------------

void raise_runtime_error(int number, std::string_view text, std::source_location where) {
    check_end();
    const std::string title = "Unhandled Error #" + std::to_string(number);
    const std::string body = "Line: " + std::to_string(static_cast<unsigned>(where.line())) + " (in main module)\n" +
                             std::string(text) + "\nContinue?";
    std::fprintf(stderr, "%s\n%s\n", title.c_str(), body.c_str());
    // Let the box stand over the screen as it is now.
    if (g_automatic.load(std::memory_order_relaxed)) take_automatic_snapshot();
    const bool yes = g_hooks.error_box ? g_hooks.error_box(title, body) : true;
    check_end();  // the window may have been closed while the box was up
    if (!yes) throw ProgramEnd{};
}

void beep() {
    check_end();
    if (g_hooks.play_beep) g_hooks.play_beep();
    g_beeps.fetch_add(1);
    if (g_hooks.beep_hold_seconds > 0) hold(g_hooks.beep_hold_seconds);
}

uint64_t beeps_played() { return g_beeps.load(); }

void end_program() {
    check_end();
    // Only a key pressed after the prompt ends the program.
    discard_keys();
    const Image& image = screen();
    const int last_row_y = std::max(0, (image.height / 16 - 1) * 16);
    set_whole_screen_view_port();
    set_colour(0xFFFFFFFF, 0xFF000000);
    print_text_at(0, last_row_y, "Press any key to continue");
    display_frame();
    for (;;) {
        check_end();
        if (pop_key()) throw ProgramEnd{};
        if (g_hooks.key_wait) g_hooks.key_wait();
        std::unique_lock lock(g_key_mutex);
        g_key_arrived.wait_for(lock, std::chrono::milliseconds(50), [] { return !g_keys.empty() || g_end.load(); });
    }
}
