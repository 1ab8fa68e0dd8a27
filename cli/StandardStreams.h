#pragma once

// Standard output as the command line writes it: every write checked and the first failure kept, so that
// a full disk, /dev/full or a closed descriptor ends the command with a message instead of a truncated
// result and status 0.

#include <streambuf>

namespace quillet::cli {

// Descriptors 0–2 that are closed at start are opened on /dev/null, so that no file the program opens
// later lands on them; standard output is opened read-only there, so that its writes fail and are told.
void reserveStandardDescriptors();

class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int fd) : m_fd(fd) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // Writes what is buffered and closes the descriptor; returns the errno of the first failure, or 0.
    int finish();
    int error() const { return m_error; }

protected:
    int_type overflow(int_type ch) override;
    int sync() override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;

private:
    bool writeAll(const char* data, std::size_t size);

    int m_fd;
    int m_error = 0;
    bool m_finished = false;
    char m_buffer[65536];
};

} // namespace quillet::cli
