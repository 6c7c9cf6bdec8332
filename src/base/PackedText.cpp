/*
 * Builds and reads the three forms a packed text keeps in one 64-bit word: zero for empty, the
 * characters inline, or a pointer to a malloc'd header-plus-characters block. The constructors
 * pick the form, copies duplicate blocks, Release frees them, and ToString, Same and Equals all
 * read through Visit.
 */
#include "PackedText.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// One block for the header and Bytes bytes of characters.
void* AllocBlock(size_t bytes) {
    // The header and the characters share one allocation, so the characters start at block + 1. A
    // failed malloc raises bad_alloc, so no null block is ever stored.
    void* p = std::malloc(sizeof(uint32_t) + bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

template <class Char> uint64_t PackInline(const Char* text, qsizetype n) {
    // Bit 0 is the inline tag and bits 1-3 hold the length (at most 7). Character i sits in byte i
    // + 1, so for "xvid" n = 4 gives a low byte of 1 | 4 << 1 = 9.
    uint64_t word = 1 | uint64_t(n) << 1;
    for (qsizetype i = 0; i < n; ++i)
        word |= uint64_t(uint8_t(text[i])) << (8 * (i + 1));
    return word;
}

} // namespace

TPackedText::TPackedText(QStringView text) {
    const qsizetype n = text.size();
    if (n == 0)
        return;
    const char16_t* chars = text.utf16();
    char16_t high = 0;
    // OR-ing every character shows in one pass whether any is at or above U+0100, which forces the
    // UTF-16 block.
    for (qsizetype i = 0; i < n; ++i)
        high |= chars[i];
    const bool wide = high >= 0x100;
    if (!wide && n <= InlineMax) {
        m_word = PackInline(chars, n);
        return;
    }
    const size_t bytes = size_t(n) * (wide ? 2 : 1);
    auto* block = static_cast<Block*>(AllocBlock(bytes));
    // The length goes in the upper 31 bits and the width in bit 0: five UTF-16 characters give 5
    // << 1 | 1 = 11.
    block->header = uint32_t(n) << 1 | (wide ? 1 : 0);
    if (wide) {
        std::memcpy(block + 1, chars, bytes);
    } else {
        auto* out = reinterpret_cast<uint8_t*>(block + 1);
        for (qsizetype i = 0; i < n; ++i)
            out[i] = uint8_t(chars[i]);
    }
    m_word = uintptr_t(block);
}

TPackedText::TPackedText(QLatin1StringView text) {
    const qsizetype n = text.size();
    if (n == 0)
        return;
    // Latin-1 characters are all below U+0100, so this picks the same form the QStringView
    // constructor picks for the same text.
    if (n <= InlineMax) {
        m_word = PackInline(text.data(), n);
        return;
    }
    auto* block = static_cast<Block*>(AllocBlock(size_t(n)));
    block->header = uint32_t(n) << 1;
    std::memcpy(block + 1, text.data(), size_t(n));
    m_word = uintptr_t(block);
}

TPackedText::TPackedText(const TPackedText& other) : m_word(other.m_word) {
    if (m_word == 0 || IsInline())
        return;
    const uint32_t header = other.AsBlock()->header;
    const size_t bytes = sizeof(uint32_t) + size_t(header >> 1) * ((header & 1) ? 2 : 1);
    void* block = AllocBlock(bytes - sizeof(uint32_t));
    std::memcpy(block, other.AsBlock(), bytes);
    m_word = uintptr_t(block);
}

TPackedText& TPackedText::operator=(const TPackedText& other) {
    if (this != &other)
        TPackedText(other).Swap(*this);
    return *this;
}

void TPackedText::Release() noexcept {
    if (m_word != 0 && !IsInline())
        std::free(reinterpret_cast<void*>(uintptr_t(m_word)));
}

qsizetype TPackedText::InlineTo(char* out) const {
    const qsizetype n = qsizetype(m_word >> 1 & 7);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(m_word >> (8 * (i + 1)));
    return n;
}

qsizetype TPackedText::size() const {
    if (m_word == 0)
        return 0;
    if (IsInline())
        return qsizetype(m_word >> 1 & 7);
    return qsizetype(AsBlock()->header >> 1);
}

QString TPackedText::ToString() const {
    return Visit([](auto view) { return view.toString(); });
}

bool TPackedText::Same(const TPackedText& a, const TPackedText& b) {
    // Equal words cover two empties, equal inline forms and one shared block. Because the form
    // follows from the text, an inline text never equals a block text.
    if (a.m_word == b.m_word)
        return true;
    if (a.m_word == 0 || b.m_word == 0 || a.IsInline() || b.IsInline())
        return false;
    const uint32_t header = a.AsBlock()->header;
    if (header != b.AsBlock()->header)
        return false;
    const size_t bytes = size_t(header >> 1) * ((header & 1) ? 2 : 1);
    return std::memcmp(a.AsBlock() + 1, b.AsBlock() + 1, bytes) == 0;
}

bool TPackedText::Equals(const TPackedText& a, QStringView b) {
    return a.Visit([b](auto view) { return view == b; });
}

bool TPackedText::Equals(const TPackedText& a, QLatin1StringView b) {
    return a.Visit([b](auto view) { return view == b; });
}
