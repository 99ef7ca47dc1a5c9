#pragma once

// Disks that refuse writes, for a child process (CrashHarness.h's InChild): the child takes a mount
// namespace of its own and puts a small in-memory file system, or a read-only view, over a folder.
// The rest of the machine never sees either, and both go with the child. Where the system refuses a
// namespace (no rights), the child answers kNoMountRights and the case is skipped.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace LumoraTest {

// The exit status of a child that could not make its disk.
constexpr int kNoMountRights = 77;

namespace detail {

inline bool WriteProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace of the calling process's own, not shared with the rest of the machine; as an
// ordinary user through a user namespace in which it is root.
inline bool PrivateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return false;
        }
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace detail

// In the child: the folder becomes read-only (its files stay readable; every write fails with
// "Read-only file system").
inline bool MakeReadOnly(const std::filesystem::path& folder)
{
    return detail::PrivateMounts() &&
           ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// In the child: the folder becomes a fresh disk of `bytes` bytes holding a copy of what the folder
// held; whatever room the copy leaves is filled but `room` bytes, so the disk is full after that
// many more.
inline bool MakeSmallDisk(const std::filesystem::path& folder, std::size_t bytes, std::size_t room)
{
    namespace fs = std::filesystem;
    const fs::path held = folder.parent_path() / (folder.filename().string() + ".held");
    std::error_code error;
    fs::remove_all(held, error);
    fs::copy(folder, held, fs::copy_options::recursive, error);
    if (error || !detail::PrivateMounts() ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) != 0) {
        return false;
    }
    fs::copy(held, folder, fs::copy_options::recursive, error);
    fs::remove_all(held);
    if (error) {
        return false;
    }
    // The filler takes every page it can, then gives back the room asked for.
    const fs::path filler = folder / ".filler";
    if (std::FILE* file = std::fopen(filler.c_str(), "wb")) {
        static const char block[4096] = {};
        while (std::fwrite(block, 1, sizeof block, file) == sizeof block) {
        }
        std::fclose(file);
    }
    const std::uintmax_t full = fs::file_size(filler, error);
    fs::resize_file(filler, full > room ? full - room : 0, error);
    return !error;
}

} // namespace LumoraTest
