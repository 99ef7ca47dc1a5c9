/*
 * Keeps one work folder for the whole process, plus the helpers that write into it. Init must run
 * first: it makes the folder once, moves the working directory into it and registers its removal
 * at exit, and the later helpers build on that folder. Run wraps one input, lets engine errors
 * pass as expected answers, aborts on any other exception, then empties the log.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/TextTools.h"
#include "engine/files/FileManager.h"

namespace fs = std::filesystem;

namespace FuzzSupport {

namespace {

std::string g_work;

// Leaves the folder before removing it, so the process does not sit inside a directory being
// deleted. Failures are ignored at exit.
void RemoveWorkFolder()
{
    if (!g_work.empty()) {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(g_work, ignored);
    }
}

} // namespace

void InstallFileManager()
{
    static bool installed = false;
    if (!installed) {
        LumoraEngine::FileManager::Instance(
            new LumoraEngine::FileManager(LumoraEngine::StringToWide(WorkFolder()), L"", false));
        installed = true;
    }
}

void Init()
{
    if (!g_work.empty()) {
        return;
    }
    std::setlocale(LC_ALL, "C");
    // Only character classification takes UTF-8; everything else stays in the C locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // The last argument, zero, keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    using LumoraEngine::MessageManager;
    MessageManager::Instance(new MessageManager(L"fuzz", false, false, L"", L""));

    fs::path parent;
    if (const char* env = std::getenv("LM_FUZZ_TMP"); env != nullptr && *env != '\0') {
        parent = env;
    } else if (access("/dev/shm", W_OK) == 0) {
        parent = "/dev/shm";
    } else {
        parent = fs::temp_directory_path();
    }
    fs::create_directories(parent);
    std::string pattern = (parent / "lm-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why the pattern is passed as a
    // writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_work = pattern;
    fs::current_path(g_work);
    std::atexit(RemoveWorkFolder);
}

const std::string& WorkFolder() { return g_work; }

void WriteNewFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    const fs::path file(path);
    std::error_code ignored;
    // Because the path is removed first, a link at this path is replaced by a new file instead of
    // being written through.
    fs::remove(file, ignored);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // The check comes after close, so a failed flush also counts as a failed write.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        std::abort();
    }
}

// Splits at the first zero byte, which belongs to neither half: "ab\0cd" gives "ab" and "cd".
// Without a zero, the whole input is the first half and the second half is empty, starting at the
// end.
Halves CutAtZero(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t* const end = data + size;
    const std::uint8_t* cut = std::find(data, end, std::uint8_t(0));
    const std::uint8_t* second = cut == end ? end : cut + 1;
    return {data, static_cast<std::size_t>(cut - data), second, static_cast<std::size_t>(end - second)};
}

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    std::string relative = name;
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    const std::string path = (fs::path(g_work) / relative).string();
    WriteNewFile(path, data, size);
    return path;
}

void RemoveTree(const std::string& name)
{
    std::error_code ignored;
    fs::remove_all(fs::path(g_work) / name, ignored);
}

void Run(void (*body)(void*), void* context)
{
    try {
        body(context);
    } catch (const LumoraEngine::Error&) {
        // A refused file: the expected answer.
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "FINDING: std::bad_alloc escaped the reader\n");
        std::abort();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FINDING: exception escaped the reader: %s\n", e.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "FINDING: unknown exception escaped the reader\n");
        std::abort();
    }
    if (LumoraEngine::MessageManager* log = LumoraEngine::MessageManager::Instance()) {
        static const bool verbose = std::getenv("LM_FUZZ_VERBOSE") != nullptr;
        for (LumoraEngine::u32 i = 0; verbose && i < log->GetMessageCount(); ++i) {
            std::fprintf(stderr, "log: %s\n", LumoraEngine::WideToString(log->GetMessage(i).text).c_str());
        }
        // Cleared after every input, so one input's messages never carry into the next.
        log->ClearMessages();
    }
}

} // namespace FuzzSupport
