// passwords.h - how the dictionary keeps users' passwords: never as text,
// only a salted, slow hash, checked in constant time.
#pragma once

#include <string>
#include <string_view>

namespace sandbox::dict {

// The stored form of a password: "PBKDF2-SHA256$<iterations>$<salt hex>$<hash hex>",
// with a fresh random salt each call.
std::string hashPassword(std::string_view password);

// Whether `password` is the one `stored` was made from. Any other stored
// text (an empty or malformed entry) matches nothing. The comparison takes
// the same time wherever the hashes differ.
bool verifyPassword(std::string_view stored, std::string_view password);

// Spends the time of one verification, so that an unknown user name takes
// as long to refuse as a wrong password.
void verifyNothing(std::string_view password);

} // namespace sandbox::dict
