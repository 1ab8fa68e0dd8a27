/*
 * Collects output text in memory and passes it to the file in large blocks, with helpers that lay
 * out C array lines and format hexadecimal numbers. A file error is remembered rather than
 * returned at once, so writers can chain appends and learn of it from finish(). The stream's
 * destructor flushes nothing: without finish() the last block is lost.
 */
#include "OutputText.h"

#include "CNames.h"
#include "Utf.h"

#include <array>

namespace quillet {

namespace {

constexpr std::size_t kFlushAt = 64 * 1024;

template <HexCase letters> constexpr auto makeHexBytes() {
    constexpr const char* digits = letters == HexCase::Lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> items{};
    for (std::size_t b = 0; b < 256; ++b) {
        // The four characters have no terminating zero. Byte 0x1F takes digits[1] and digits[15],
        // giving 0x1F in upper case.
        items[b] = {'0', 'x', digits[b >> 4], digits[b & 0xF]};
    }
    return items;
}

constexpr auto kLowerHexBytes = makeHexBytes<HexCase::Lower>();
constexpr auto kUpperHexBytes = makeHexBytes<HexCase::Upper>();

} // namespace

OutputStream::OutputStream(OutputFile& file) : m_file(file) {
    // The extra room takes the append that crosses the threshold, so short pieces do not make the
    // buffer grow.
    m_buffer.reserve(kFlushAt + 4096);
}

OutputStream& OutputStream::operator<<(std::string_view text) {
    m_buffer.append(text);
    flushIfFull();
    return *this;
}

OutputStream& OutputStream::operator<<(char c) {
    m_buffer.push_back(c);
    flushIfFull();
    return *this;
}

void OutputStream::write(std::span<const std::uint8_t> bytes) {
    m_buffer.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    flushIfFull();
}

void OutputStream::flushIfFull() {
    if (m_buffer.size() < kFlushAt) {
        return;
    }
    if (!m_error) {
        auto written =
            m_file.write(std::span(reinterpret_cast<const std::uint8_t*>(m_buffer.data()), m_buffer.size()));
        if (!written) {
            m_error = written.error();
        }
    }
    // Cleared even after an error, so a writer that keeps appending does not fill memory.
    m_buffer.clear();
}

Result<void> OutputStream::finish() {
    if (!m_error && !m_buffer.empty()) {
        auto written =
            m_file.write(std::span(reinterpret_cast<const std::uint8_t*>(m_buffer.data()), m_buffer.size()));
        if (!written) {
            m_error = written.error();
        }
    }
    m_buffer.clear();
    if (m_error) {
        return *m_error;
    }
    return {};
}

CArrayLines::CArrayLines(OutputStream& out, std::size_t perLine) : m_out(out), m_perLine(perLine) {}

// Writes to the stream, so the object must be gone before the closing brace of the array is
// written and before finish().
CArrayLines::~CArrayLines() {
    endLine();
}

void CArrayLines::item(std::string_view text) {
    m_out << (m_onLine == 0 ? "    " : " ") << text << ',';
    if (++m_onLine == m_perLine) {
        endLine();
    }
}

void CArrayLines::endLine() {
    if (m_onLine > 0) {
        m_out << '\n';
        m_onLine = 0;
    }
}

// The view points into a static table and stays valid for the whole run.
std::string_view hexByte(std::uint8_t byte, HexCase letters) {
    const auto& item = letters == HexCase::Lower ? kLowerHexBytes[byte] : kUpperHexBytes[byte];
    return std::string_view(item.data(), item.size());
}

std::string hex4(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    // Takes the digits from the highest down, at shifts 12, 8, 4 and 0; bits above the low 16 are
    // not shown.
    for (int shift = 12; shift >= 0; shift -= 4) {
        text.push_back(kDigits[(value >> shift) & 0xF]);
    }
    return text;
}

std::string commentCharacter(char16_t code) {
    std::string text;
    if (isShowableInComment(code)) {
        text += ' ';
        appendUtf8(text, code);
    }
    return text;
}

} // namespace quillet
