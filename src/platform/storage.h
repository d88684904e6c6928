// Storage: whole files of bytes, named by path, for what the game keeps
// between runs (its save file). Every backend provides one: desktop and
// headless use PosixStorage; the web build puts the browser's own store
// behind the same calls.
//
// A path that is a symbolic link to a regular file stands for that file:
// reading, writing and removing act on it and leave the link in place, so a
// save file linked elsewhere stays linked. Nothing is written through a link
// to anything else (a device, a FIFO, a folder, or nothing at all unless the
// file was removed through it here): such a link reads as a damaged file, and
// moving aside moves the link itself, never what it points to.
//
// This file and storage.cpp depend on the standard library and POSIX only,
// so the save-file tests and benchmarks can use them without the engine.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace eng {

enum class ReadResult {
    Read,     // `out` holds the whole file
    Missing,  // there is no such file (or no such folder)
    Failed,   // the file is there but cannot be read; `error` says why
};

enum class RemoveResult { Removed, Missing, Failed };

class Storage {
public:
    virtual ~Storage() = default;

    // Whether there is a file at `path`.
    virtual bool exists(const std::string& path) = 0;

    // Reads the whole file. On Failed `error` names the path and the reason.
    virtual ReadResult read(const std::string& path, std::vector<uint8_t>& out, std::string& error) = 0;

    // Replaces the file at `path` with `bytes` (creating it if need be) and
    // makes the new content durable before returning. False with
    // "cannot save <path>: <step>: <reason>" in `error`.
    virtual bool write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) = 0;

    // Deletes the file. Failed sets `error` to the path and the reason.
    virtual RemoveResult remove(const std::string& path, std::string& error) = 0;

    // Moves the file out of the way, to the first free name of
    // path + suffix, path + suffix + ".1", ... ".999", so that files moved
    // aside earlier are kept too. True with the new name in `moved_to`;
    // false with the reason in `error`.
    virtual bool move_aside(const std::string& path, const std::string& suffix, std::string& moved_to,
                            std::string& error) = 0;

    // Removes what writes of `path` that were cut off left behind. Called
    // once at start, before the file is read.
    virtual void remove_leftovers(const std::string& /*path*/) {}
};

// Files on a POSIX file system.
//
// write: the bytes go to a temporary file "<file>.<pid>.<n>.tmp" in the
// file's folder, which takes the old file's mode (and owner, where allowed),
// is flushed to disk and renamed over the file, and the folder is flushed;
// a crash or power loss at any moment leaves the old or the new content
// whole. A failure before the rename leaves the old file untouched and
// removes the temporary file.
//
// Where no temporary file can be made in the folder (a folder the game may
// not create files in, or a full inode table) the save fails as on a full
// disk and the old file stays whole: the file is never rewritten in place,
// which a kill during the write would leave cut off or empty.
class PosixStorage : public Storage {
public:
    bool exists(const std::string& path) override;
    ReadResult read(const std::string& path, std::vector<uint8_t>& out, std::string& error) override;
    bool write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) override;
    RemoveResult remove(const std::string& path, std::string& error) override;
    bool move_aside(const std::string& path, const std::string& suffix, std::string& moved_to,
                    std::string& error) override;
    // Removes the temporary files of `path` whose process has died (a file
    // of a process that still runs, another copy of the game saving right
    // now, is left alone).
    void remove_leftovers(const std::string& path) override;

private:
    // Files removed through a link (a new game): the next save may make them
    // again at the link's end.
    std::set<std::string> removed_through_links_;

public:
    // For tests: when not 0, making a temporary file fails with this error
    // number, as in a folder where no new file can be made. (Folder
    // permissions cannot show that when the tests run as the superuser.)
    int temp_file_error = 0;
};

// The file a path leads to: `path` itself, or, where it is a symbolic link,
// the end of its chain of links (which need not exist yet). A relative link
// is taken from the link's own folder. False with errno set when the chain
// cannot be followed (ELOOP after 40 links).
bool resolve_links(const std::string& path, std::string& out);

// Why `path` cannot be read as a file: "" for a regular file (or a link to
// one), else "it is a folder", "it is a FIFO", "it is a device", ... or the
// reason it cannot be looked at. Readers check this before opening, because
// opening a FIFO waits for a writer and a device reads without end.
std::string not_a_regular_file(const std::string& path);

// The same for an open file: "" when `fd` is a regular file.
std::string not_a_regular_file(int fd);

}  // namespace eng
