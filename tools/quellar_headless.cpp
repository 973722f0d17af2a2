// quellar-headless: runs the real program without a window, with scripted keys, for tests and batch runs.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "image_saving/image_saving.h"
#include "main/main_program.h"
#include "main/state_dump.h"
#include "platform/backends.h"
#include "platform/platform.h"

namespace {

// Printed to standard error, with exit status 2, whenever ParseArguments rejects the command line.
constexpr const char* kUsage =
    "usage: quellar-headless [--key FRAME:KEY]... [--mouse FRAME:X,Y[,down]]... [--frames N]\n"
    "                        [--idle-polls N] [--dump] [--screenshot FILE]\n"
    "  --key FRAME:KEY    press KEY once FRAME frames have been presented (repeatable);\n"
    "                     KEY is Esc, Enter, Space, Backspace, F1..F12, Up, Down, Left, Right,\n"
    "                     Home, End, PgUp, PgDn, Ctrl+A..Ctrl+Z or one printable character\n"
    "  --mouse FRAME:X,Y[,down]\n"
    "                     move the mouse to screen pixel (X, Y) once FRAME frames have been\n"
    "                     presented, with the left button held when ',down' follows\n"
    "                     (repeatable; keys and mouse events take their turns in the order given)\n"
    "  --frames N         after N presented frames, end the program as a window close would\n"
    "  --idle-polls N     a program that polls N times for a key without presenting a frame\n"
    "                     is waiting for one: the next scripted key or mouse event comes at\n"
    "                     once, and with none left the run ends (default 100000)\n"
    "  --dump             at the end, print the state as 'name: value' lines and the texts\n"
    "                     of the last presented frame\n"
    "  --screenshot FILE  at the end, write the last presented frame as a 24-bit BMP file\n";

// Everything the command line sets: the script handed to run_headless, and the two things done
// once the run has ended.
struct Options {
    HeadlessScript script;
    bool dump = false;
    std::optional<std::string> screenshot;
};

// Accepts only 1 to 18 decimal digits, with no sign or spaces. Eighteen nines stay below 2^64, so
// the sum cannot overflow. For example, "007" gives 7, while "" and "-3" give nothing.
std::optional<uint64_t> ParseCount(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

// FRAME:KEY, split at the first colon so that ':' itself can be the key.
bool ParseKey(std::string_view text, HeadlessScript& script) {
    // Because the split is at the first colon, "3::" reads frame 3 and passes ":" on as the key
    // name. A missing colon, or a frame that is not plain digits, rejects the argument.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::optional<uint64_t> frame = ParseCount(text.substr(0, colon));
    const std::optional<std::string> key = key_from_name(text.substr(colon + 1));
    if (!frame || !key) return false;
    script.keys.push_back({*frame, *key});
    return true;
}

// An optionally negative whole number of screen pixels.
std::optional<double> ParseCoordinate(std::string_view text) {
    // A leading minus is stripped before ParseCount, so "-12" gives -12.0. "-", "--12" and any
    // magnitude over 1000000 are refused.
    const bool negative = !text.empty() && text.front() == '-';
    const std::optional<uint64_t> magnitude = ParseCount(negative ? text.substr(1) : text);
    if (!magnitude || *magnitude > 1000000) return std::nullopt;
    const double value = static_cast<double>(*magnitude);
    return negative ? -value : value;
}

// FRAME:X,Y or FRAME:X,Y,down.
bool ParseMouse(std::string_view text, HeadlessScript& script) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::optional<uint64_t> frame = ParseCount(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    HeadlessScript::Mouse mouse;
    constexpr std::string_view kDown = ",down";
    // The suffix counts only when something comes before it, so a rest of just ",down" is left as
    // it is. "10,20,down" becomes "10,20" with the button held.
    if (rest.size() > kDown.size() && rest.substr(rest.size() - kDown.size()) == kDown) {
        mouse.left_down = true;
        rest.remove_suffix(kDown.size());
    }
    // Only the first comma separates X from Y. Once the suffix is removed, any further comma falls
    // into Y and makes ParseCoordinate fail, as with "1,2,up".
    const size_t comma = rest.find(',');
    if (!frame || comma == std::string_view::npos) return false;
    const std::optional<double> x = ParseCoordinate(rest.substr(0, comma));
    const std::optional<double> y = ParseCoordinate(rest.substr(comma + 1));
    if (!x || !y) return false;
    mouse.x = *x;
    mouse.y = *y;
    // Mouse events go into the same list as keys, with an empty key name. Pushing both onto one
    // list keeps keys and mouse events in the order they were given.
    script.keys.push_back({*frame, "", mouse});
    return true;
}

// Reads the options left to right; one unknown option, or a value that fails to parse, rejects the
// whole command line.
bool ParseArguments(int argc, char** argv, Options& options) {
    for (int a = 1; a < argc; ++a) {
        const std::string_view arg = argv[a];
        // An option that needs a value but comes last falls through to the final else and fails
        // the parse.
        const bool hasValue = a + 1 < argc;
        if (arg == "--dump") {
            options.dump = true;
        } else if (arg == "--key" && hasValue) {
            if (!ParseKey(argv[++a], options.script)) return false;
        } else if (arg == "--mouse" && hasValue) {
            if (!ParseMouse(argv[++a], options.script)) return false;
        } else if (arg == "--frames" && hasValue) {
            const std::optional<uint64_t> frames = ParseCount(argv[++a]);
            if (!frames) return false;
            options.script.end_after_frames = *frames;
        } else if (arg == "--idle-polls" && hasValue) {
            const std::optional<uint64_t> polls = ParseCount(argv[++a]);
            // "--idle-polls 0" is refused. A repeated option overwrites the earlier value, as
            // --frames and --screenshot also do.
            if (!polls || *polls == 0) return false;
            options.script.idle_polls_before_next_key = *polls;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++a];
            if (options.screenshot->empty()) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The frame as the program's own image saving would store it; the bytes are
// written here with plain file streams, as platform calls are refused once
// the run has ended.
bool WriteBmp(const Frame& frame, const std::string& fileName) {
    // The stream's state after close reports whether opening, writing and flushing all succeeded.
    const std::string file = EncodeBmp(frame.width, frame.height, frame.pixels.data());
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The platform writes every error box to standard error; here each is answered Yes.
    options.script.answer = [](const std::string&, const std::string&) { return true; };

    // Set up before run_headless, so that a signal arriving during the run can be seen by
    // end_signal afterwards.
    catch_end_signals();
    run_headless(options.script, MainProgram);
    // A signal ends the run as a closed window would; the run was cut short,
    // so it leaves neither a dump nor a screenshot.
    if (const int number = end_signal()) {
        // The exit status comes from end_signal_status for that signal, not the usual 0, 1 or 2.
        std::fprintf(stderr, "quellar-headless: %s\n", end_signal_message(number).c_str());
        return end_signal_status(number);
    }

    // The dump is written and flushed before the screenshot, so its text is already out even if
    // the screenshot step then fails with status 1.
    if (options.dump) {
        DumpState(std::cout);
        std::cout.flush();
    }
    if (options.screenshot) {
        Frame frame;
        // A frame without a positive width and height counts as no frame presented.
        if (!take_newest_frame(frame) || frame.width <= 0 || frame.height <= 0) {
            std::fprintf(stderr, "quellar-headless: no frame was presented, no screenshot written\n");
            return 1;
        }
        if (!WriteBmp(frame, *options.screenshot)) {
            std::fprintf(stderr, "quellar-headless: cannot write %s\n", options.screenshot->c_str());
            return 1;
        }
    }
    return 0;
}
