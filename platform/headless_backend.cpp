// The headless backend: keys and mouse events scripted by frame, a frame limit, error boxes answered by script, silent beeps.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/backends.h"
#include "platform/platform.h"

namespace {

struct ScriptCursor {
    std::vector<HeadlessScript::Key> keys;  // in frame order, stable
    size_t next = 0;
    uint64_t idle_polls = 0;
};

void push_scripted(const HeadlessScript::Key& event) {
    if (event.mouse)
        push_mouse_event(event.mouse->x, event.mouse->y, event.mouse->left_down);
    else
        push_key(event.key);
}

// Queues the script's keys that are due once `frame` frames have been presented.
void queue_keys_due(ScriptCursor& cursor, uint64_t frame) {
    while (cursor.next < cursor.keys.size() && cursor.keys[cursor.next].frame <= frame)
        push_scripted(cursor.keys[cursor.next++]);
}

std::shared_ptr<ScriptCursor> make_cursor(const HeadlessScript& script) {
    auto cursor = std::make_shared<ScriptCursor>();
    cursor->keys = script.keys;
    // Keys due at the same frame keep the script's order: the script's index breaks the tie.
    std::vector<size_t> order(cursor->keys.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&script](size_t a, size_t b) {
        return script.keys[a].frame != script.keys[b].frame ? script.keys[a].frame < script.keys[b].frame : a < b;
    });
    for (size_t k = 0; k < order.size(); ++k) cursor->keys[k] = script.keys[order[k]];
    return cursor;
}

PlatformHooks hooks_with_cursor(HeadlessScript& script, const std::shared_ptr<ScriptCursor>& cursor) {
    PlatformHooks hooks;
    hooks.window_request = [](const WindowRequest&) {};
    hooks.frame_presented = [&script, cursor](uint64_t frame) {
        cursor->idle_polls = 0;
        queue_keys_due(*cursor, frame);
        if (script.end_after_frames && frame >= *script.end_after_frames) request_end();
    };
    hooks.error_box = [&script](const std::string& title, const std::string& text) {
        script.error_boxes.push_back(title + "|" + text);
        return script.answer ? script.answer(title, text) : true;
    };
    hooks.play_beep = [] {};
    hooks.beep_hold_seconds = 0;
    // The end prompt presents nothing while it waits and nobody is left to
    // press a key, so the run ends as if the window were closed.
    hooks.key_wait = [] { request_end(); };
    hooks.key_queue_empty = [&script, cursor] {
        if (++cursor->idle_polls < script.idle_polls_before_next_key) return;
        cursor->idle_polls = 0;
        if (cursor->next < cursor->keys.size())
            push_scripted(cursor->keys[cursor->next++]);
        else
            request_end();
    };
    hooks.desktop_width = script.desktop_width;
    hooks.desktop_height = script.desktop_height;
    return hooks;
}

}  // namespace

PlatformHooks headless_hooks(HeadlessScript& script) { return hooks_with_cursor(script, make_cursor(script)); }

void run_headless(HeadlessScript& script, const std::function<void()>& body) {
    std::shared_ptr<ScriptCursor> cursor = make_cursor(script);
    platform_reset(hooks_with_cursor(script, cursor));
    queue_keys_due(*cursor, 0);
    if (script.end_after_frames && *script.end_after_frames == 0) request_end();
    run_program(body);
}
