// number_wide.h - the signed 320-bit integer NUMBER does its arithmetic in.
// A NUMBER coefficient holds up to 40 decimal digits (20 base-100 digits),
// past 128 bits; the product of two of them, or a dividend scaled for long
// division, needs about 280 bits.
#pragma once

#include "sandbox/value.h"

#include <compare>
#include <cstdint>

namespace sandbox::detail {

class Wide {
public:
    static constexpr int kLimbs = 5;
    __extension__ typedef unsigned __int128 U128;

    Wide() = default;
    Wide(Int128 v)   // NOLINT(google-explicit-constructor): a widening, as for built-in integers
    {
        w_[0] = static_cast<uint64_t>(v);
        w_[1] = static_cast<uint64_t>(static_cast<U128>(v) >> 64);
        uint64_t fill = v < 0 ? ~uint64_t{0} : 0;
        for (int i = 2; i < kLimbs; ++i) w_[i] = fill;
    }

    uint64_t limb(int i) const { return w_[i]; }
    void setLimb(int i, uint64_t v) { w_[i] = v; }

    bool isNegative() const { return static_cast<int64_t>(w_[kLimbs - 1]) < 0; }
    bool isZero() const
    {
        for (uint64_t x : w_)
            if (x != 0) return false;
        return true;
    }
    // Limbs in use of a non-negative value (0 for zero).
    int used() const
    {
        int n = kLimbs;
        while (n > 0 && w_[n - 1] == 0) --n;
        return n;
    }
    bool fits128() const
    {
        uint64_t fill = static_cast<int64_t>(w_[1]) < 0 ? ~uint64_t{0} : 0;
        for (int i = 2; i < kLimbs; ++i)
            if (w_[i] != fill) return false;
        return true;
    }
    Int128 low128() const { return static_cast<Int128>((static_cast<U128>(w_[1]) << 64) | w_[0]); }

    Wide operator-() const
    {
        Wide r;
        uint64_t carry = 1;
        for (int i = 0; i < kLimbs; ++i) {
            r.w_[i] = ~w_[i] + carry;
            carry = carry && r.w_[i] == 0;
        }
        return r;
    }
    Wide abs() const { return isNegative() ? -*this : *this; }

    friend Wide operator+(const Wide& a, const Wide& b)
    {
        Wide r;
        U128 carry = 0;
        for (int i = 0; i < kLimbs; ++i) {
            U128 s = static_cast<U128>(a.w_[i]) + b.w_[i] + carry;
            r.w_[i] = static_cast<uint64_t>(s);
            carry = s >> 64;
        }
        return r;
    }
    friend Wide operator-(const Wide& a, const Wide& b) { return a + -b; }

    // The product modulo 2^320; callers keep their operands small enough.
    friend Wide operator*(const Wide& a, const Wide& b)
    {
        Wide x = a.abs(), y = b.abs(), r;
        int nx = x.used(), ny = y.used();
        for (int i = 0; i < nx; ++i) {
            U128 carry = 0;
            int j = 0;
            for (; j < ny && i + j < kLimbs; ++j) {
                U128 t = static_cast<U128>(x.w_[i]) * y.w_[j] + r.w_[i + j] + carry;
                r.w_[i + j] = static_cast<uint64_t>(t);
                carry = t >> 64;
            }
            if (i + j < kLimbs) r.w_[i + j] = static_cast<uint64_t>(carry);
        }
        return a.isNegative() != b.isNegative() ? -r : r;
    }

    // Divides a non-negative value by d in place; returns the remainder.
    uint64_t divSmall(uint64_t d)
    {
        U128 rem = 0;
        for (int i = kLimbs - 1; i >= 0; --i) {
            U128 cur = (rem << 64) | w_[i];
            w_[i] = static_cast<uint64_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<uint64_t>(rem);
    }

    // Quotient and remainder rounded toward zero, as C++ integer division.
    // The divisor is not zero.
    static void divMod(const Wide& a, const Wide& b, Wide& q, Wide& r)
    {
        Wide x = a.abs(), y = b.abs(), qq, rr;
        if (y.used() <= 1) {
            qq = x;
            rr.w_[0] = qq.divSmall(y.w_[0]);
        } else {
            // Shift and subtract, from the dividend's highest limb in use.
            for (int bit = x.used() * 64 - 1; bit >= 0; --bit) {
                rr.shiftLeftOne((x.w_[bit / 64] >> (bit % 64)) & 1);
                if (rr >= y) {
                    rr = rr - y;
                    qq.w_[bit / 64] |= uint64_t{1} << (bit % 64);
                }
            }
        }
        q = a.isNegative() != b.isNegative() ? -qq : qq;
        r = a.isNegative() ? -rr : rr;
    }

    friend std::strong_ordering operator<=>(const Wide& a, const Wide& b)
    {
        if (a.isNegative() != b.isNegative())
            return a.isNegative() ? std::strong_ordering::less : std::strong_ordering::greater;
        // Same sign: two's complement orders as the unsigned limbs do.
        for (int i = kLimbs - 1; i >= 0; --i)
            if (a.w_[i] != b.w_[i]) return a.w_[i] <=> b.w_[i];
        return std::strong_ordering::equal;
    }
    friend bool operator==(const Wide&, const Wide&) = default;

private:
    void shiftLeftOne(uint64_t in)
    {
        for (int i = 0; i < kLimbs; ++i) {
            uint64_t out = w_[i] >> 63;
            w_[i] = (w_[i] << 1) | in;
            in = out;
        }
    }

    uint64_t w_[kLimbs] = {};
};

} // namespace sandbox::detail
