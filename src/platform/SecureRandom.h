#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Random values from the system's cryptographic source (getrandom).
namespace platform {

// A value in [0, bound), every value equally likely (bound > 0).
uint32_t secureRandomUniform(uint32_t bound);
// A new random (version 4) UUID in its standard text form: 36 characters,
// upper-case hexadecimal with hyphens.
std::string secureRandomUUIDString();

// A source of uniform indices, replaceable where a test needs a known draw.
using UniformRandomSource = std::function<uint32_t(uint32_t bound)>;
inline UniformRandomSource secureUniformRandomSource() { return &secureRandomUniform; }

}  // namespace platform
