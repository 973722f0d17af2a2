// A preloaded library for tests: makes the program's writes to chosen files fail or crawl, as a failing disk would.
//
// Set in the environment of the program under test (LD_PRELOAD names this library):
//   QUELLAR_FAULT_MATCH      the files affected: those whose path holds this text (default "/.qsave")
//   QUELLAR_FAULT_STEP       write, fsync, close or rename: that call fails on those files (a failing
//                            close still closes the file, as Linux does)
//   QUELLAR_FAULT_ERRNO      the error it fails with (default EIO)
//   QUELLAR_SLOW_WRITE_MS    each write to those files waits this long first, whatever signals come
//   QUELLAR_SLOW_WRITE_MARK  a file created when such a write begins, for a test to wait on
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

struct Settings {
    bool active = false;
    std::string match = "/.qsave";
    std::string step;
    int error = EIO;
    long slow_ms = 0;
    std::string mark;
};

const Settings& settings() {
    static const Settings s = [] {
        Settings read;
        if (const char* v = std::getenv("QUELLAR_FAULT_MATCH")) read.match = v;
        if (const char* v = std::getenv("QUELLAR_FAULT_STEP")) read.step = v;
        if (const char* v = std::getenv("QUELLAR_FAULT_ERRNO")) read.error = std::atoi(v);
        if (const char* v = std::getenv("QUELLAR_SLOW_WRITE_MS")) read.slow_ms = std::atol(v);
        if (const char* v = std::getenv("QUELLAR_SLOW_WRITE_MARK")) read.mark = v;
        read.active = !read.step.empty() || read.slow_ms > 0;
        return read;
    }();
    return s;
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool matches_path(const char* path) { return path != nullptr && std::strstr(path, settings().match.c_str()); }

bool matches_fd(int fd) {
    if (!settings().active) return false;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return matches_path(path);
}

// Sleeps the whole time: a slow disk does not hurry for a signal.
void crawl(long ms) {
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count) {
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (matches_fd(fd)) {
        const Settings& s = settings();
        if (s.slow_ms > 0) {
            if (!s.mark.empty()) {
                const int mark = open(s.mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (mark >= 0) next<int (*)(int)>("close")(mark);
            }
            crawl(s.slow_ms);
        }
        if (s.step == "write") {
            errno = s.error;
            return -1;
        }
    }
    return real(fd, buffer, count);
}

int fsync(int fd) {
    static auto real = next<int (*)(int)>("fsync");
    if (settings().step == "fsync" && matches_fd(fd)) {
        errno = settings().error;
        return -1;
    }
    return real(fd);
}

int close(int fd) {
    static auto real = next<int (*)(int)>("close");
    const bool fail = settings().step == "close" && matches_fd(fd);
    const int result = real(fd);
    if (fail && result == 0) {
        errno = settings().error;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    if (settings().step == "rename" && matches_path(from)) {
        errno = settings().error;
        return -1;
    }
    return real(from, to);
}

}  // extern "C"
