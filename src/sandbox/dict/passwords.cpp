// passwords.cpp - PBKDF2-HMAC-SHA256 from OpenSSL's libcrypto.
#include "sandbox/dict/passwords.h"

#include "sandbox/ora_error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

namespace sandbox::dict {

namespace {

constexpr const char* kScheme = "PBKDF2-SHA256";
// Enough to make guessing slow, few enough that a logon stays well under
// a tenth of a second.
constexpr int kIterations = 20000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::string toHex(const unsigned char* p, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

bool fromHex(std::string_view s, std::vector<unsigned char>& out)
{
    if (s.size() % 2) return false;
    auto nibble = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = nibble(s[i]), lo = nibble(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

void derive(std::string_view password, const unsigned char* salt, size_t saltLen, int iterations, unsigned char* out)
{
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltLen),
                          iterations, EVP_sha256(), static_cast<int>(kHashBytes), out) != 1)
        throw OraError::make(600, "internal error code, arguments: [password hash]");
}

// The parts of a stored entry; false when it is not one this code wrote.
bool split(std::string_view stored, int& iterations, std::vector<unsigned char>& salt, std::vector<unsigned char>& hash)
{
    std::string_view parts[4];
    for (int k = 0; k < 3; ++k) {
        size_t d = stored.find('$');
        if (d == std::string_view::npos) return false;
        parts[k] = stored.substr(0, d);
        stored.remove_prefix(d + 1);
    }
    parts[3] = stored;
    if (parts[0] != kScheme || parts[1].empty() || parts[1].size() > 7) return false;
    iterations = 0;
    for (char c : parts[1]) {
        if (c < '0' || c > '9') return false;
        iterations = iterations * 10 + (c - '0');
    }
    return iterations > 0 && fromHex(parts[2], salt) && !salt.empty() && fromHex(parts[3], hash) &&
           hash.size() == kHashBytes;
}

} // namespace

std::string hashPassword(std::string_view password)
{
    unsigned char salt[kSaltBytes], hash[kHashBytes];
    if (RAND_bytes(salt, sizeof salt) != 1)
        throw OraError::make(600, "internal error code, arguments: [password salt]");
    derive(password, salt, sizeof salt, kIterations, hash);
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + toHex(salt, sizeof salt) + "$" +
           toHex(hash, sizeof hash);
}

bool verifyPassword(std::string_view stored, std::string_view password)
{
    int iterations = 0;
    std::vector<unsigned char> salt, expected;
    if (!split(stored, iterations, salt, expected)) {
        verifyNothing(password);
        return false;
    }
    unsigned char got[kHashBytes];
    derive(password, salt.data(), salt.size(), iterations, got);
    return CRYPTO_memcmp(got, expected.data(), kHashBytes) == 0;
}

void verifyNothing(std::string_view password)
{
    static const unsigned char salt[kSaltBytes] = {};
    unsigned char got[kHashBytes];
    derive(password, salt, sizeof salt, kIterations, got);
}

} // namespace sandbox::dict
