// Numbered files over plain POSIX calls, byte-exact, with failures reported through the error box.
//
// Every step of writing (write, flush to the disk, close, rename) reports its
// failure to the caller as well as in the box, so that a writer never takes a
// file it could not finish for a finished one. Replacement files are known by
// name until they are placed or discarded, so that an end that cannot wait for
// the program (a program stuck past the end's grace period) can still take
// them away. Input opened as a regular file is read within a limit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/core_state.h"

namespace {

constexpr int kFirstFileNumber = 1;
constexpr int kLastFileNumber = 255;
constexpr int kBadFileMode = 54;
constexpr int kFileAlreadyOpen = 55;
constexpr int kInputPastEnd = 62;
constexpr int kBadFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr size_t kReadChunk = 64 * 1024;

struct OpenFile {
    int fd = -1;  // -1: the number is free
    FileMode mode = FileMode::Input;
    std::string name;    // as opened: the file faults of tests name it
    std::string buffer;  // read ahead (input mode only)
    size_t next = 0;     // first unread byte of `buffer`
    size_t unread_limit = SIZE_MAX;  // bytes the reader may still take from the file (input)
};

std::array<OpenFile, kLastFileNumber + 1> g_files;  // index 0 is never used

// Replacement files not yet placed or discarded. Guarded, as the end of the
// process may come from another thread.
std::mutex g_pending_mutex;
std::vector<std::string> g_pending_replacements;

void note_pending(const std::string& name) {
    std::lock_guard lock(g_pending_mutex);
    g_pending_replacements.push_back(name);
}

void forget_pending(std::string_view name) {
    std::lock_guard lock(g_pending_mutex);
    for (size_t k = 0; k < g_pending_replacements.size(); ++k) {
        if (g_pending_replacements[k] != name) continue;
        g_pending_replacements.erase(g_pending_replacements.begin() + static_cast<ptrdiff_t>(k));
        return;
    }
}

// The errno a test makes this step of writing `name` fail with; 0 for none.
int injected_fault(FileStep step, const std::string& name) {
    const PlatformHooks& h = platform_core::hooks();
    return h.file_fault ? h.file_fault(step, name) : 0;
}

// The default argument takes the caller's line, so each box names the failing step.
void raise_error(int number, std::source_location where = std::source_location::current()) {
    raise_runtime_error(number, error_text(number), where);
}

OpenFile* find_open(int number) {
    if (number < kFirstFileNumber || number > kLastFileNumber) return nullptr;
    OpenFile& file = g_files[static_cast<size_t>(number)];
    return file.fd >= 0 ? &file : nullptr;
}

// A name the system calls can take as it is: not empty, no zero byte inside.
bool usable_name(std::string_view name) {
    return !name.empty() && name.find('\0') == std::string_view::npos;
}

// Whether the folder that would hold `name` exists.
bool folder_exists(const std::string& name) {
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) return true;
    const std::string folder = slash == 0 ? "/" : name.substr(0, slash);
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The classic error number for a failed system call. A missing file and a
// missing folder both come as ENOENT; `name`, when given, tells them apart.
int error_number_for(int err, const std::string* name = nullptr) {
    switch (err) {
        case ENOENT:
            return name != nullptr && folder_exists(*name) ? kFileNotFound : kPathNotFound;
        case ENOTDIR: return kPathNotFound;
        case ENAMETOOLONG: return kBadFileName;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY: return kPermissionDenied;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kDiskFull;
        case EMFILE:
        case ENFILE: return kTooManyFiles;
        default: return kPathFileAccessError;
    }
}

// Makes sure unread input is buffered; false at the end of the file, which
// its reading limit brings forward.
bool fill_input(OpenFile& file) {
    if (file.next < file.buffer.size()) return true;
    const size_t chunk = std::min(kReadChunk, file.unread_limit);
    file.buffer.resize(chunk);
    file.next = 0;
    if (chunk == 0) return false;
    ssize_t n;
    do {
        n = ::read(file.fd, file.buffer.data(), chunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        const int err = errno;
        file.buffer.clear();
        raise_error(error_number_for(err));
        return false;
    }
    file.buffer.resize(static_cast<size_t>(n));
    file.unread_limit -= static_cast<size_t>(n);
    return n > 0;
}

// Whether the file goes on past its reading limit, once that has been reached.
bool cut_by_limit(const OpenFile& file) {
    if (file.unread_limit != 0) return false;
    char next;
    ssize_t n;
    do {
        n = ::read(file.fd, &next, 1);
    } while (n < 0 && errno == EINTR);
    return n != 0;
}

void close_quietly(OpenFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    file = OpenFile{};
}

// Whether `name` may be opened under `number`; if not, the box has named why.
bool may_open_as(int number, std::string_view name, std::source_location where = std::source_location::current()) {
    if (number < kFirstFileNumber || number > kLastFileNumber) {
        raise_error(kBadFileNameOrNumber, where);
        return false;
    }
    if (find_open(number) != nullptr) {
        // Opening over a number in use would lose the file already there.
        raise_error(kFileAlreadyOpen, where);
        return false;
    }
    if (!usable_name(name)) {
        raise_error(kBadFileName, where);
        return false;
    }
    return true;
}

OpenFile& hold_as(int number, int fd, FileMode mode, const std::string& name) {
    OpenFile& file = g_files[static_cast<size_t>(number)];
    file = OpenFile{};
    file.fd = fd;
    file.mode = mode;
    file.name = name;
    return file;
}

int open_retrying(const std::string& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The folder part of `name` with its closing slash; empty for the current folder.
std::string folder_part(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Whether the plain open for writing would take `path` as it stands: 0 when it
// would (or when there is no such file yet, which the creation beside it then
// reports), else the number of its refusal. An existing file's permission
// bits go to `bits`. The kernel decides, so an administrator, access lists
// and read-only mounts count as they would for that open.
int writing_refusal(const std::string& path, mode_t& bits, bool& exists) {
    exists = false;
    // Without truncation, and without waiting for a reader on a pipe.
    const int fd = open_retrying(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return 0;
        return error_number_for(err);
    }
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (!known) return kPathFileAccessError;
    exists = true;
    bits = info.st_mode & 0777;
    return 0;
}

// Creates a file no one had, under a short name of its own in `folder`, and
// opens it for reading and writing; -1 with errno set when none could be made.
int create_unused_file(const std::string& folder, std::string& made) {
    constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr int kTries = 100;
    // Names only have to differ from what is there; O_EXCL settles any clash.
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<uint64_t>(::getpid()) << 32);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        seed += 0x9E3779B97F4A7C15ull;
        uint64_t bits = seed;
        bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
        bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
        bits ^= bits >> 31;
        made = folder + ".qsave";
        for (int k = 0; k < 6; ++k, bits /= 62) made += kLetters[bits % 62];
        // As the plain open creates a file: what the umask allows of 0666.
        const int fd = open_retrying(made, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int find_free_file_number() {
    for (int number = kFirstFileNumber; number <= kLastFileNumber; ++number) {
        if (g_files[static_cast<size_t>(number)].fd < 0) return number;
    }
    raise_error(kTooManyFiles);
    return 0;
}

void open_file(std::string_view name, FileMode mode, int number) {
    platform_core::check_end();  // nothing new is begun once the end has been asked for
    if (!may_open_as(number, name)) return;
    const std::string path(name);
    int flags = O_CLOEXEC;
    switch (mode) {
        case FileMode::Output: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case FileMode::Binary: flags |= O_RDWR | O_CREAT; break;
        case FileMode::Input: flags |= O_RDONLY; break;
    }
    const int fd = open_retrying(path, flags, 0666);
    if (fd < 0) {
        const int err = errno;
        // Only input can miss the file itself; the others create it.
        raise_error(error_number_for(err, mode == FileMode::Input ? &path : nullptr));
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        raise_error(kPathFileAccessError);
        return;
    }
    hold_as(number, fd, mode, path);
}

bool open_regular_input(std::string_view name, int number, size_t byte_limit) {
    platform_core::check_end();
    if (!may_open_as(number, name)) return false;
    const std::string path(name);
    // Without waiting for a writer on a pipe; what was opened is then
    // checked, so nothing can be put in its place between a look and the open.
    const int fd = open_retrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // A regular file never blocks; reads then behave as a plain open's.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    hold_as(number, fd, FileMode::Input, path).unread_limit = byte_limit;
    return true;
}

std::string open_replacement_file(std::string_view target, int number) {
    platform_core::check_end();
    if (!may_open_as(number, target)) return {};
    const std::string path(target);
    mode_t bits = 0;
    bool exists = false;
    const int refusal = writing_refusal(path, bits, exists);
    if (refusal != 0) {
        raise_error(refusal);
        return {};
    }
    std::string made;
    const int fd = create_unused_file(folder_part(path), made);
    if (fd < 0) {
        const int err = errno;
        raise_error(error_number_for(err, &made));
        return {};
    }
    // The replacement keeps the permissions of the file it replaces.
    if (exists && ::fchmod(fd, bits) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(made.c_str());
        raise_error(error_number_for(err));
        return {};
    }
    note_pending(made);
    hold_as(number, fd, FileMode::Binary, made);
    return made;
}

bool close_file(int number) {
    OpenFile* file = find_open(number);
    if (file == nullptr) return true;  // closing a number that is not open does nothing
    const int fd = file->fd;
    const std::string name = std::move(file->name);
    *file = OpenFile{};
    // Linux releases the descriptor whatever close reports, EINTR included.
    int err = ::close(fd) == 0 ? 0 : errno;
    if (err == 0) err = injected_fault(FileStep::Close, name);
    // A failing close can mean written data never reached the disk. An
    // interrupted one has still closed the file, and a writer that cares has
    // flushed it to the disk before.
    if (err == 0 || err == EINTR) return true;
    raise_error(error_number_for(err));
    return false;
}

bool write_bytes(int number, std::string_view bytes) {
    platform_core::check_end();
    OpenFile* file = find_open(number);
    if (file == nullptr) {
        raise_error(kBadFileNameOrNumber);
        return false;
    }
    if (file->mode == FileMode::Input) {
        raise_error(kBadFileMode);
        return false;
    }
    if (const int err = injected_fault(FileStep::Write, file->name); err != 0) {
        raise_error(error_number_for(err));
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file->fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            raise_error(error_number_for(err));
            return false;
        }
        // A regular file takes at least a byte of a write or fails it; this only keeps the loop finite.
        if (n == 0) {
            raise_error(kDiskFull);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool flush_file_to_disk(int number) {
    platform_core::check_end();
    OpenFile* file = find_open(number);
    if (file == nullptr) {
        raise_error(kBadFileNameOrNumber);
        return false;
    }
    int err = injected_fault(FileStep::Flush, file->name);
    if (err == 0) {
        int result;
        do {
            result = ::fsync(file->fd);
        } while (result != 0 && errno == EINTR);
        if (result != 0) err = errno;
    }
    // A file that cannot be flushed (EINVAL: not a file the system holds data back for) has nothing to lose.
    if (err == 0 || err == EINVAL) return true;
    raise_error(error_number_for(err));
    return false;
}

// One line without its end (LF or CR LF), of at most `max_length` bytes: a
// longer line gives its first max_length + 1 bytes (so the caller sees it
// was longer), and reading goes on after the bytes taken.
std::string read_line(int number, size_t max_length) {
    OpenFile* file = find_open(number);
    if (file == nullptr) {
        raise_error(kBadFileNameOrNumber);
        return {};
    }
    if (file->mode != FileMode::Input) {
        raise_error(kBadFileMode);
        return {};
    }
    if (!fill_input(*file)) {
        raise_error(kInputPastEnd);
        return {};
    }
    std::string line;
    bool ended_by_lf = false;
    const size_t most = max_length == SIZE_MAX ? SIZE_MAX : max_length + 1;
    while (line.size() < most && fill_input(*file)) {
        const size_t room = most - line.size();
        const size_t lf = file->buffer.find('\n', file->next);
        const size_t available = (lf == std::string::npos ? file->buffer.size() : lf) - file->next;
        if (available > room) {
            line.append(file->buffer, file->next, room);
            file->next += room;
            break;
        }
        line.append(file->buffer, file->next, available);
        file->next += available;
        if (lf != std::string::npos) {
            file->next = lf + 1;
            ended_by_lf = true;
            break;
        }
    }
    if (ended_by_lf && !line.empty() && line.back() == '\r') line.pop_back();
    // The reading limit may have cut the last line short: that part of a line is no line.
    if (!ended_by_lf && line.size() < most && cut_by_limit(*file)) return {};
    return line;
}

bool end_of_file(int number) {
    OpenFile* file = find_open(number);
    if (file == nullptr) {
        raise_error(kBadFileNameOrNumber);
        return true;  // a reading loop must still come to an end
    }
    switch (file->mode) {
        case FileMode::Input: return !fill_input(*file);
        case FileMode::Binary: {
            struct stat info {};
            const off_t position = ::lseek(file->fd, 0, SEEK_CUR);
            if (position < 0 || ::fstat(file->fd, &info) != 0) return true;
            return position >= info.st_size;
        }
        case FileMode::Output: break;
    }
    raise_error(kBadFileMode);
    return true;
}

bool file_exists(std::string_view name) {
    if (!usable_name(name)) return false;
    struct stat info {};
    return ::stat(std::string(name).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool rename_file(std::string_view from, std::string_view to) {
    if (!usable_name(from) || !usable_name(to)) {
        raise_error(kBadFileName);
        return false;
    }
    platform_core::check_end();  // an end asked for during a save leaves the old file in place
    const std::string source(from);
    const std::string target(to);
    // rename(2) replaces the target in one step: readers see the old file or
    // the new one, never a half-written one.
    int err = injected_fault(FileStep::Rename, source);
    if (err == 0) {
        if (::rename(source.c_str(), target.c_str()) == 0) {
            forget_pending(source);
            return true;
        }
        err = errno;
    }
    int number = error_number_for(err);
    if (err == ENOENT) number = folder_exists(source) && folder_exists(target) ? kFileNotFound : kPathNotFound;
    raise_error(number);
    return false;
}

void remove_file(std::string_view name) {
    if (!usable_name(name)) return;
    if (::unlink(std::string(name).c_str()) == 0) return;
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return;  // silent when missing
    raise_error(error_number_for(err));
}

void discard_file(int number, std::string_view name) noexcept {
    if (OpenFile* file = find_open(number)) close_quietly(*file);
    if (!usable_name(name)) return;
    const std::string path(name);
    ::unlink(path.c_str());
    forget_pending(path);
}

void discard_pending_replacements() noexcept {
    std::lock_guard lock(g_pending_mutex);
    for (const std::string& name : g_pending_replacements) ::unlink(name.c_str());
    g_pending_replacements.clear();
}

namespace platform_core {

void reset_files() {
    for (OpenFile& file : g_files) close_quietly(file);
    std::lock_guard lock(g_pending_mutex);
    g_pending_replacements.clear();
}

}  // namespace platform_core
