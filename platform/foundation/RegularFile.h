#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

namespace zembu {

// Reads a whole file that the programs keep or are given: only a regular file, and only up to
// `MaxSize`. Opening never waits (opening a named pipe that has no writer would wait for ever), and
// the kind and size are asked of the open descriptor, so that the file checked is the file read. A
// file past the limit is refused before any of it is read; one that grows past it while being read
// is refused then, so that a file without end cannot use up the memory.
class RegularFile {
public:
    // More than any file of ours comes near: settings, preferences and queues of orders are
    // kilobytes, and the local app server's input files a few megabytes at most.
    static constexpr std::size_t MaxSize = 16 * 1024 * 1024;

    enum class Fault {
        Missing,    // nothing there (nor the folder it would be in)
        Folder,     // a folder
        NotRegular, // a named pipe, a device, a socket, or a link to one of them
        TooLarge,   // past MaxSize
        Unreadable, // could not be opened or read (the reason says why)
    };
    struct Failure {
        Fault fault;
        std::string reason; // "it is a folder", "it is not a regular file", ... never the contents
    };

    static std::variant<std::string, Failure> read(const std::filesystem::path& file);
};

} // namespace zembu
