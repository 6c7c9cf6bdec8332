#pragma once
// The sort keys a film list keeps between its sorts, past their first eight
// bytes (which the list keeps with its rows).
#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// The bytes of the keys of one sort after their heads, each behind its
// length, in large blocks (one allocation per many films, nothing moved
// while they fill). A key is found by a 32-bit place: block and offset.
class TKeyTails {
public:
    uint32_t Add(const char* key, size_t size) {
        const size_t tail = size > 8 ? size - 8 : 0;
        char prefix[8];
        size_t prefixSize = 0;
        for (size_t n = size;; n >>= 7) {
            prefix[prefixSize++] = char((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
            if (n <= 0x7F)
                break;
        }
        if (prefixSize + tail > m_free) {
            const size_t capacity = std::max(BlockSize, prefixSize + tail);
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(capacity));
            m_used = 0;
            m_free = capacity;
        }
        char* at = m_blocks.back().get() + m_used;
        std::memcpy(at, prefix, prefixSize);
        if (tail > 0)
            std::memcpy(at + prefixSize, key + 8, tail);
        ++m_count;
        const uint32_t place = uint32_t((m_blocks.size() - 1) << OffsetBits | m_used);
        m_used += prefixSize + tail;
        // A key longer than a block has one of its own: offsets stay short.
        m_free = m_used > BlockSize ? 0 : m_free - (prefixSize + tail);
        return place;
    }

    // -1, 0 or 1 as the keys at two places compare when their heads are
    // equal: by the bytes after the heads, then by length.
    int Compare(uint32_t a, uint32_t b) const {
        size_t aSize = 0, bSize = 0;
        const std::string_view ta = Tail(a, aSize), tb = Tail(b, bSize);
        const int c = ta.compare(tb);
        return c != 0 ? (c < 0 ? -1 : 1) : Order(aSize, bSize);
    }
    // The same for the key at a place and a whole key with the same head.
    int Compare(uint32_t a, const QByteArray& key) const {
        size_t aSize = 0;
        const std::string_view ta = Tail(a, aSize);
        const std::string_view tb =
            key.size() > 8 ? std::string_view(key.constData() + 8, size_t(key.size() - 8))
                           : std::string_view();
        const int c = ta.compare(tb);
        return c != 0 ? (c < 0 ? -1 : 1) : Order(aSize, size_t(key.size()));
    }
    size_t Count() const { return m_count; }

private:
    static int Order(size_t a, size_t b) { return a < b ? -1 : (b < a ? 1 : 0); }

    static constexpr int OffsetBits = 20;
    static constexpr size_t BlockSize = size_t(1) << OffsetBits;

    std::string_view Tail(uint32_t place, size_t& size) const {
        const char* at = m_blocks[place >> OffsetBits].get() + (place & (BlockSize - 1));
        size = 0;
        for (int shift = 0;; shift += 7) {
            const auto byte = uint8_t(*at++);
            size |= size_t(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        return std::string_view(at, size > 8 ? size - 8 : 0);
    }

    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;
    size_t m_free = 0;
    size_t m_count = 0;
};
