#pragma once
// Builds the expected bytes of a stored format by hand, little-endian, so a
// test states a layout independently of the code that writes it.
#include "base/Win1251.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

struct Bytes {
    QByteArray b;
    Bytes& i32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& u16(uint16_t v) {
        b.append(char(v & 0xFF)).append(char(v >> 8));
        return *this;
    }
    Bytes& u8(uint8_t v) {
        b.append(char(v));
        return *this;
    }
    Bytes& f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            b.append(char((bits >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& raw(const QByteArray& bytes) {
        b.append(bytes);
        return *this;
    }
    // Windows-1251 text after a one-byte length.
    Bytes& name(const QString& text) {
        const QByteArray e = Win1251::Encode(text);
        return u8(uint8_t(e.size())).raw(e);
    }
    // Windows-1251 text after an int32 length (the stored string).
    Bytes& str(const QString& text) {
        const QByteArray e = Win1251::Encode(text);
        return i32(int32_t(e.size())).raw(e);
    }
};
