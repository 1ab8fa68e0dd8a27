#include "StandardStreams.h"

#include "FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#ifdef _WIN32
#include <windows.h>

#include <io.h>
#else
#include <unistd.h>
#endif

namespace quillet::cli {

#ifdef _WIN32
void reserveStandardDescriptors() {
    // A program started without a console or redirection has no standard handles: they are opened on
    // NUL, standard output read-only there so that its writes fail and are told.
    for (int fd = 0; fd <= 2; ++fd) {
        const intptr_t handle = ::_get_osfhandle(fd);
        if (handle == -1 || handle == -2 || handle == 0) {
            const int opened = ::_wopen(L"NUL", fd == 0 || fd == 1 ? _O_RDONLY : _O_WRONLY);
            if (opened >= 0 && opened != fd) {
                ::_dup2(opened, fd);
                ::_close(opened);
            }
        }
    }
    // Text goes out as UTF-8 and the console shows it as such.
    ::SetConsoleOutputCP(CP_UTF8);
}
#else
void reserveStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int opened = ::open("/dev/null", fd == 0 || fd == 1 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    }
}
#endif

bool DescriptorOutput::writeAll(const char* data, std::size_t size) {
    if (m_error != 0) {
        return false;
    }
    m_error = quillet::writeAll(m_fd, std::span(reinterpret_cast<const std::uint8_t*>(data), size));
    return m_error == 0;
}

int DescriptorOutput::sync() {
    const bool written = writeAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(m_buffer, m_buffer + sizeof m_buffer);
    return written ? 0 : -1;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type ch) {
    if (sync() != 0) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize DescriptorOutput::xsputn(const char* data, std::streamsize count) {
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), data, size);
        pbump(static_cast<int>(count));
        return count;
    }
    if (sync() != 0 || !writeAll(data, size)) {
        return 0;
    }
    return count;
}

int DescriptorOutput::finish() {
    if (m_finished) {
        return m_error;
    }
    m_finished = true;
    (void)sync();
    // close reports what a file system kept back (NFS, a quota); a descriptor that was never open has
    // already failed its first write.
#ifdef _WIN32
    if (::_close(m_fd) != 0 && m_error == 0) {
#else
    if (::close(m_fd) != 0 && m_error == 0 && errno != EINTR) {
#endif
        m_error = errno;
    }
    return m_error;
}

} // namespace quillet::cli
