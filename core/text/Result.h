#pragma once

// Errors travel as values. An Error carries what went wrong in a form the user can read as it stands;
// the page shows it, the command line prints it, and nobody in between rewords or drops it.

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quillet {

enum class ErrorKind {
    FileError,    // a file could not be opened, read, created or written; the message names path and reason
    NotALibrary,  // the file is not a standard font library we can trust
    FileTooShort, // an in-place write would land beyond the end of the file
    Invalid,      // the input makes no sense (bad text, bad drawing, bad code)
    Cancelled,    // the user or the caller stopped the operation
    Refused,      // the operation is refused up front (too big, nothing selected, …)
    TooLong,      // a typed value is longer than its field takes (a code of more than four digits)
    Usage,        // a command line that cannot be read as asked; the command's usage goes with it
};

struct Error {
    ErrorKind kind;
    std::string message; // UTF-8, ready to show

    bool operator==(const Error&) const = default;
};

template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(m_state);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(m_state);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(m_state));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const {
        assert(!ok());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(!ok());
        return *m_error;
    }

private:
    std::optional<Error> m_error;
};

inline Error makeError(ErrorKind kind, std::string message) {
    return Error{kind, std::move(message)};
}

} // namespace quillet
