// The headless backend: keys scripted by frame, a frame limit, error boxes answered by script, silent beeps.
#include "platform/platform.h"

namespace {

// Queues the script's keys that are due once `frame` frames have been presented.
void queue_keys_due(const HeadlessScript& script, uint64_t frame) {
    for (const HeadlessScript::Key& key : script.keys)
        if (key.frame == frame) push_key(key.key);
}

}  // namespace

PlatformHooks headless_hooks(HeadlessScript& script) {
    PlatformHooks hooks;
    hooks.window_request = [](const WindowRequest&) {};
    hooks.frame_presented = [&script](uint64_t frame) {
        queue_keys_due(script, frame);
        if (script.end_after_frames && frame >= *script.end_after_frames) request_end();
    };
    hooks.error_box = [&script](const std::string& title, const std::string& text) {
        script.error_boxes.push_back(title + "|" + text);
        return script.answer ? script.answer(title, text) : true;
    };
    hooks.play_beep = [] {};
    hooks.beep_hold_seconds = 0;
    // Keys come only with frames, and a waiting program presents none: nobody
    // is left to press a key, so the run ends as if the window were closed.
    hooks.key_wait = [] { request_end(); };
    hooks.desktop_width = script.desktop_width;
    hooks.desktop_height = script.desktop_height;
    return hooks;
}

void run_headless(HeadlessScript& script, const std::function<void()>& body) {
    platform_reset(headless_hooks(script));
    queue_keys_due(script, 0);
    if (script.end_after_frames && *script.end_after_frames == 0) request_end();
    run_program(body);
}
