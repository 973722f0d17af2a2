// quellar-headless: runs the real program without a window, with scripted keys, for tests and batch runs.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "main/main_program.h"
#include "main/state_dump.h"
#include "platform/platform.h"

namespace {

constexpr const char* kUsage =
    "usage: quellar-headless [--key FRAME:KEY]... [--frames N] [--dump] [--screenshot FILE]\n"
    "  --key FRAME:KEY    press KEY once FRAME frames have been presented (repeatable);\n"
    "                     KEY is Esc, Enter, Space, Backspace, F1..F12, Up, Down, Left, Right,\n"
    "                     Home, End, PgUp, PgDn, Ctrl+A..Ctrl+Z or one printable character\n"
    "  --frames N         after N presented frames, end the program as a window close would\n"
    "  --dump             at the end, print the state as 'name: value' lines and the texts\n"
    "                     of the last presented frame\n"
    "  --screenshot FILE  at the end, write the last presented frame as a 24-bit BMP file\n";

struct Options {
    HeadlessScript script;
    bool dump = false;
    std::optional<std::string> screenshot;
};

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
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::optional<uint64_t> frame = ParseCount(text.substr(0, colon));
    const std::optional<std::string> key = key_from_name(text.substr(colon + 1));
    if (!frame || !key) return false;
    script.keys.push_back({*frame, *key});
    return true;
}

bool ParseArguments(int argc, char** argv, Options& options) {
    for (int a = 1; a < argc; ++a) {
        const std::string_view arg = argv[a];
        const bool hasValue = a + 1 < argc;
        if (arg == "--dump") {
            options.dump = true;
        } else if (arg == "--key" && hasValue) {
            if (!ParseKey(argv[++a], options.script)) return false;
        } else if (arg == "--frames" && hasValue) {
            const std::optional<uint64_t> frames = ParseCount(argv[++a]);
            if (!frames) return false;
            options.script.end_after_frames = *frames;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++a];
            if (options.screenshot->empty()) return false;
        } else {
            return false;
        }
    }
    return true;
}

void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) out += static_cast<char>((value >> (8 * b)) & 0xFF);
}

// The same file layout as the program's own image saving: a 54-byte header
// with the "VARN" tag in its reserved words, then 24-bit rows bottom-up, each
// padded to whole 4-byte words. The program's writer needs a live platform,
// and this runs after the program has ended.
bool WriteBmp(const Frame& frame, const std::string& fileName) {
    const uint32_t padding = (4 - (3u * static_cast<uint32_t>(frame.width)) % 4) % 4;
    const uint32_t rowBytes = 3u * static_cast<uint32_t>(frame.width) + padding;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(frame.height);
    std::string file = "BM";
    PutLittleEndian(file, 54 + imageBytes, 4);
    file += "VARN";
    PutLittleEndian(file, 54, 4);
    PutLittleEndian(file, 40, 4);
    PutLittleEndian(file, static_cast<uint32_t>(frame.width), 4);
    PutLittleEndian(file, static_cast<uint32_t>(frame.height), 4);
    PutLittleEndian(file, 1, 2);   // planes
    PutLittleEndian(file, 24, 2);  // bits per pixel
    PutLittleEndian(file, 0, 4);   // no compression
    PutLittleEndian(file, imageBytes, 4);
    file.append(16, '\0');
    file.reserve(file.size() + imageBytes);
    for (int y = frame.height - 1; y >= 0; --y) {
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t c = frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) +
                                            static_cast<size_t>(x)];
            file += static_cast<char>(c & 0xFF);
            file += static_cast<char>((c >> 8) & 0xFF);
            file += static_cast<char>((c >> 16) & 0xFF);
        }
        file.append(padding, '\0');
    }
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

    run_headless(options.script, MainProgram);

    if (options.dump) {
        DumpState(std::cout);
        std::cout.flush();
    }
    if (options.screenshot) {
        Frame frame;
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
