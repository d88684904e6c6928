// Files on a POSIX file system: durable whole-file writes, reads, removal and
// moving a file aside.
#include "storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

namespace eng {

namespace {

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string reason() { return std::strerror(errno); }

// While one lives, SIGXFSZ is ignored: a write past the process's file-size
// limit (ulimit -f) then fails with EFBIG, a failed save, instead of the
// signal ending the game.
struct FileSizeSignalIgnored {
    struct sigaction old {};
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &old);
    }
    ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &old, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

// Writes all `n` bytes; a write that stops short (a full disk, the file-size
// limit) is a failure with errno saying why.
bool write_all(int fd, const uint8_t* p, size_t n) {
    const FileSizeSignalIgnored no_signal;
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (k == 0) {
            errno = ENOSPC;
            return false;
        }
        p += k;
        n -= size_t(k);
    }
    return true;
}

// Flushes a folder, which makes a rename in it durable. File systems that
// cannot flush a folder say so with EINVAL or ENOTSUP; that is no failure.
bool flush_folder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool flushed = ::fsync(dir) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int saved = errno;
    ::close(dir);
    errno = saved;
    return flushed;
}

// The temporary file of a write: "<file>.<pid>.<n>.tmp" in the file's folder.
std::string temp_name(const std::string& file, long pid, int n) {
    return file + "." + std::to_string(pid) + "." + std::to_string(n) + ".tmp";
}

bool all_digits(std::string_view s) {
    return !s.empty() && s.size() <= 9 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Files read here are small (a save is a few kilobytes); a file far larger
// is refused rather than read into memory.
constexpr off_t kMaxFileBytes = off_t{64} << 20;

std::string kind_problem(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a regular file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a regular file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a regular file";
    return "it is not a regular file";
}

// Where `path` is a symbolic link, what it leads to, for messages: " (a
// symbolic link to FILE)"; "" for anything else.
std::string link_note(const std::string& path, const std::string& file) {
    struct stat st {};
    if (file == path || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return "";
    return " (a symbolic link to " + file + ")";
}

}  // namespace

std::string not_a_regular_file(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return reason();
    return kind_problem(st);
}

std::string not_a_regular_file(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return reason();
    return kind_problem(st);
}

bool resolve_links(const std::string& path, std::string& out) {
    std::string p = path;
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st {};
        // Not there (a link may point at a file yet to be made), or no link.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = std::move(p);
            return true;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
        if (n < 0) return false;
        if (size_t(n) >= sizeof target) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string next(target, size_t(n));
        if (next.empty()) {
            errno = ENOENT;
            return false;
        }
        if (next[0] != '/') {
            const size_t slash = p.rfind('/');
            if (slash != std::string::npos) next = p.substr(0, slash + 1) + next;
        }
        p = std::move(next);
    }
    errno = ELOOP;
    return false;
}

bool PosixStorage::exists(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    // A link that leads nowhere is a damaged save, unless its file was
    // removed here (a new game through a link).
    std::string file;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && resolve_links(path, file) &&
           removed_through_links_.count(file) == 0;
}

ReadResult PosixStorage::read(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    const auto failed = [&]() {
        error = "cannot read " + path + ": " + reason();
        return ReadResult::Failed;
    };
    // Opened without waiting, so a FIFO in the file's place is refused
    // instead of blocking until some process writes to it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno == ENOENT) {
        // A link that leads nowhere is no save but something else in its
        // place, unless its file was removed here (a new game through a link).
        std::string file;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && resolve_links(path, file) &&
            removed_through_links_.count(file) == 0) {
            error = "cannot read " + path + link_note(path, file) + ": it leads to no file";
            return ReadResult::Failed;
        }
        return ReadResult::Missing;
    }
    if (fd < 0) return errno == ENOTDIR ? ReadResult::Missing : failed();
    const auto give_up = [&]() {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return failed();
    };
    const auto too_large = [&]() {
        ::close(fd);
        error = "cannot read " + path + ": the file is larger than " + std::to_string(kMaxFileBytes >> 20) +
                " MiB";
        return ReadResult::Failed;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return give_up();
    if (const std::string kind = kind_problem(st); !kind.empty()) {
        ::close(fd);
        std::string file;
        error =
            "cannot read " + path + (resolve_links(path, file) ? link_note(path, file) : "") + ": " + kind;
        return ReadResult::Failed;
    }
    if (st.st_size > kMaxFileBytes) return too_large();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.clear();
    out.reserve(size_t(st.st_size));
    uint8_t buffer[16384];
    for (;;) {
        const ssize_t k = ::read(fd, buffer, sizeof buffer);
        if (k < 0) {
            if (errno == EINTR) continue;
            return give_up();
        }
        if (k == 0) break;
        if (off_t(out.size()) + k > kMaxFileBytes) return too_large();
        out.insert(out.end(), buffer, buffer + k);
    }
    ::close(fd);
    return ReadResult::Read;
}

bool PosixStorage::write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    const auto failed = [&](const std::string& step) {
        error = "cannot save " + path + ": " + step + ": " + reason();
        return false;
    };
    // Through a link the link's file is replaced, so the link stays.
    std::string file;
    if (!resolve_links(path, file)) return failed("cannot follow its symbolic links");
    const std::string folder = folder_of(file);
    struct stat old {};
    const bool there = ::stat(file.c_str(), &old) == 0;
    const bool replacing = there && S_ISREG(old.st_mode);
    // Through a link only a regular file is replaced, or made again after a
    // new game removed it here: never a device, FIFO or folder, nor a file
    // wherever a link that leads nowhere points.
    if (file != path && !replacing) {
        const bool missing = !there && errno == ENOENT;
        if (!missing || removed_through_links_.count(file) == 0) {
            error = "cannot save " + path + ": it is a symbolic link to " + file + ", which is " +
                    (missing ? "no file" : "not a regular file") + "; nothing is written through it";
            return false;
        }
    }

    // A name of our own in the file's folder, so the rename stays inside one
    // file system and another process saving the same file cannot write into
    // our temporary file.
    std::string temp;
    int fd = -1;
    for (int n = 0; fd < 0; ++n) {
        temp = temp_name(file, long(::getpid()), n);
        if (temp_file_error != 0)
            errno = temp_file_error;
        else
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno == EEXIST && n < 100)) continue;
        // A folder that takes no new file (no permission, no inode left)
        // fails the save as a full disk does: rewriting the file in place
        // instead would leave it cut off or empty when the game is killed
        // during the write. The old file stays as it was.
        if (!replacing) return failed("cannot create " + temp);
        return failed("the folder " + folder +
                      " takes no new files, so the last save is kept; cannot create " + temp);
    }
    const auto abandon = [&](const std::string& step) {
        const int saved = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return failed(step);
    };
    if (replacing) {
        // The new file takes the old one's owner (where we may give it) and
        // mode; a file system without either refuses, and the save goes on.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        [[maybe_unused]] const int moded = ::fchmod(fd, old.st_mode & 07777);
    }
    if (!write_all(fd, bytes.data(), bytes.size())) return abandon("cannot write " + temp);
    if (::fsync(fd) != 0) return abandon("cannot flush " + temp);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("cannot close " + temp);
    if (::rename(temp.c_str(), file.c_str()) != 0) return abandon("cannot rename " + temp + " over it");
    removed_through_links_.erase(file);
    if (!flush_folder(folder)) return failed("saved, but cannot flush the folder " + folder);
    return true;
}

RemoveResult PosixStorage::remove(const std::string& path, std::string& error) {
    std::string file;
    if (resolve_links(path, file)) {
        // Through a link a regular file is removed and the link stays; a
        // link to anything else is removed itself.
        struct stat st {};
        const bool there = ::stat(file.c_str(), &st) == 0;
        if (file != path && there && !S_ISREG(st.st_mode)) file = path;
        if (::unlink(file.c_str()) == 0) {
            if (file != path) removed_through_links_.insert(file);
            return RemoveResult::Removed;
        }
    }
    if (errno == ENOENT) return RemoveResult::Missing;
    error = "cannot delete " + path + ": " + reason();
    return RemoveResult::Failed;
}

bool PosixStorage::move_aside(const std::string& path, const std::string& suffix, std::string& moved_to,
                              std::string& error) {
    // A symbolic link is moved itself: what it points to may lie outside the
    // data folder and need not be a file of ours at all.
    const std::string& file = path;
    for (int n = 0; n < 1000; ++n) {
        const std::string target = file + suffix + (n == 0 ? "" : "." + std::to_string(n));
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) continue;
        if (errno != ENOENT) {
            error = "cannot check " + target + ": " + reason();
            return false;
        }
        if (::rename(file.c_str(), target.c_str()) != 0) {
            error = "cannot rename it to " + target + ": " + reason();
            return false;
        }
        moved_to = target;
        flush_folder(folder_of(file));
        return true;
    }
    error = "every name from " + file + suffix + " to " + file + suffix + ".999 is taken";
    return false;
}

void PosixStorage::remove_leftovers(const std::string& path) {
    std::string file;
    if (!resolve_links(path, file)) return;
    // Temporary files are made only beside a regular file a link leads to.
    struct stat st {};
    if (file != path && !(::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))) file = path;
    const size_t slash = file.rfind('/');
    const std::string folder = folder_of(file);
    const std::string prefix = (slash == std::string::npos ? file : file.substr(slash + 1)) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const long self = long(::getpid());
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name.size() <= prefix.size() + 4 || name.substr(0, prefix.size()) != prefix ||
            name.substr(name.size() - 4) != ".tmp")
            continue;
        const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const size_t dot = middle.find('.');
        if (dot == std::string_view::npos || !all_digits(middle.substr(0, dot)) ||
            !all_digits(middle.substr(dot + 1)))
            continue;
        const long pid = std::stol(std::string(middle.substr(0, dot)));
        if (pid == self || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
            stale.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) ::unlink((folder + "/" + name).c_str());
}

}  // namespace eng
