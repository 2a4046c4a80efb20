// Reading a host file the way every file of the suite is read: opened
// without blocking and taken only as a regular file, so a FIFO or a device
// in its place never hangs a program.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace cv3 {

// Opens path with flags (plus O_NONBLOCK, O_CLOEXEC and O_NOCTTY, and mode
// for a file O_CREAT makes) and gives the descriptor when it is a regular
// file; else -1, and why, when given, takes the reason.
int OpenRegular(const std::string& path, int flags, std::string* why = nullptr,
                unsigned mode = 0644);

// Writes every byte to fd, through interruptions; false (errno set) on a
// failure.
bool WriteAll(int fd, std::string_view bytes);

// The content of the regular file at path; nullopt when there is none, when
// it is no regular file, on a read error, or when it holds more than limit
// bytes. why, when given, takes the reason.
std::optional<std::string> ReadRegularFile(
    const std::string& path, std::size_t limit = std::numeric_limits<std::size_t>::max(),
    std::string* why = nullptr);

}  // namespace cv3
