#pragma once

// Shared set-up of the fuzz targets. Each target hands one input to one reader of the engine. The
// engine's Error family is an expected answer to a bad file; any other exception, a crash, a hang,
// a leak or an allocation beyond libFuzzer's limits is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzSupport {

// Once per process: the locales the engine expects, a file-less log, and a private working folder
// (under $LM_FUZZ_TMP when set, else /dev/shm or the system's temporary folder) that becomes the
// current folder, so relative data-tree names resolve inside it.
void Init();

// Once per process: a file manager whose base folder is the working folder (no packs mounted), for
// readers that open relative names through it.
void InstallFileManager();

// Writes the input under a relative name ('/' or '\' between names), creating its folders;
// answers the native path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);

// Writes the bytes as the file at a native path (a new file: a link there is replaced, never written
// through), creating its folders; aborts when it cannot.
void WriteNewFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// An input cut at its first zero byte: the bytes before it and those after it (none without one).
struct Halves {
    const std::uint8_t* first;
    std::size_t firstSize;
    const std::uint8_t* second;
    std::size_t secondSize;
};
Halves CutAtZero(const std::uint8_t* data, std::size_t size);

// Absolute native path of the working folder.
const std::string& WorkFolder();

// Empties a folder of the working folder (removes it and everything in it).
void RemoveTree(const std::string& name);

// Runs one reader call: the engine's errors are swallowed, other exceptions abort with their text.
// The log's kept messages are dropped afterwards, so memory stays flat over a run (printed first when
// LM_FUZZ_VERBOSE is set).
void Run(void (*body)(void*), void* context);

template <class F>
void Run(F&& body)
{
    Run([](void* c) { (*static_cast<F*>(c))(); }, &body);
}

} // namespace FuzzSupport
