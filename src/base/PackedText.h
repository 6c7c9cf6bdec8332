#pragma once
// A compact text for the many small texts of film records (file names, volume
// labels, file systems, codecs): eight bytes, lossless, with value semantics.
//
// - empty: nothing allocated;
// - up to 7 characters all below U+0100 (codecs, file systems): held in the
//   eight bytes themselves, tagged by the low bit (a malloc'd pointer is
//   aligned, so its low bit is 0);
// - anything else: one malloc'd block of exactly the size needed, a 32-bit
//   header (length << 1 | wide) and the characters, one byte each when all are
//   below U+0100 (file names are mostly plain ASCII), else UTF-16 so no
//   character is lost.
// The form follows from the text alone, so equal texts have equal forms.
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <utility>

class TPackedText {
public:
    TPackedText() noexcept = default;
    explicit TPackedText(QStringView text);
    explicit TPackedText(QLatin1StringView text);
    TPackedText(const QString& text) : TPackedText(QStringView(text)) {}
    TPackedText(const TPackedText& other);
    TPackedText(TPackedText&& other) noexcept : m_word(std::exchange(other.m_word, 0)) {}
    TPackedText& operator=(const TPackedText& other);
    TPackedText& operator=(TPackedText&& other) noexcept {
        std::swap(m_word, other.m_word);
        return *this;
    }
    ~TPackedText() { Release(); }

    QString ToString() const;
    operator QString() const { return ToString(); }

    bool isEmpty() const { return m_word == 0; }
    qsizetype size() const;
    qsizetype length() const { return size(); }
    void clear() { TPackedText().Swap(*this); }
    void Swap(TPackedText& other) noexcept { std::swap(m_word, other.m_word); }

    // Calls F with a view of the text: a QLatin1StringView or a QStringView
    // (both compare, search and convert without building a QString).
    template <class F> decltype(auto) Visit(F&& f) const {
        if (IsInline()) {
            char buf[InlineMax];
            const qsizetype n = InlineTo(buf);
            return std::forward<F>(f)(QLatin1StringView(buf, n));
        }
        if (m_word == 0)
            return std::forward<F>(f)(QLatin1StringView());
        const Block* b = AsBlock();
        if (b->header & 1)
            return std::forward<F>(f)(
                QStringView(reinterpret_cast<const char16_t*>(b + 1), qsizetype(b->header >> 1)));
        return std::forward<F>(f)(
            QLatin1StringView(reinterpret_cast<const char*>(b + 1), qsizetype(b->header >> 1)));
    }

    // Hidden friends: a namespace-scope operator taking QStringView would make
    // QString == QStringView ambiguous wherever it is visible.
    friend bool operator==(const TPackedText& a, const TPackedText& b) { return Same(a, b); }
    friend bool operator==(const TPackedText& a, QStringView b) { return Equals(a, b); }
    friend bool operator==(const TPackedText& a, const QString& b) { return a == QStringView(b); }
    friend bool operator==(const TPackedText& a, QLatin1StringView b) { return Equals(a, b); }
    friend bool operator==(const TPackedText& a, const char16_t* b) { return a == QStringView(b); }

private:
    static bool Same(const TPackedText& a, const TPackedText& b);
    static bool Equals(const TPackedText& a, QStringView b);
    static bool Equals(const TPackedText& a, QLatin1StringView b);
    static constexpr int InlineMax = 7;
    struct Block {
        uint32_t header; // length << 1 | 1 when the characters are UTF-16
    };

    bool IsInline() const { return m_word & 1; }
    const Block* AsBlock() const { return reinterpret_cast<const Block*>(uintptr_t(m_word)); }
    qsizetype InlineTo(char* out) const;
    void Release() noexcept;

    uint64_t m_word = 0;
};
