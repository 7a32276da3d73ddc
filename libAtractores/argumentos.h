// Decimal numbers read from the command line: the one argument of the three
// programs, read the way the "%u" conversion reads it, and the bounded
// decimal of the tools' options and of the names they parse.
#pragma once

#include <cstdint>
#include <string_view>

namespace atractores {

// Reads `texto` as decimal digits alone (no sign, no space, at least one
// digit, leading zeros allowed) whose value is at most `maximo`. Returns 1
// with the value stored, or 0 with `*valor` unchanged. Never overflows,
// whatever the length of the text.
int leerDecimal(std::string_view texto, std::uint64_t maximo, std::uint64_t* valor);

// Reads one unsigned decimal number from a command-line argument the way the
// "%u" conversion does: leading white space skipped, an optional sign, the
// digits, anything after them ignored. Returns 1 and stores the value, or 0
// when no digit follows. A value that does not fit in 32 bits, or any number
// with a minus sign, is stored as UINT32_MAX, so that it fails every range
// check instead of wrapping into range.
int leerArgumentoSinSigno(const char* texto, std::uint32_t* valor);

// The command line of every program of the system: exactly one argument,
// read with leerArgumentoSinSigno. Returns 1 with the value stored, or 0
// after printing the argument-count line or the argument-format line.
int leerArgumentoDeLaLineaDeComandos(int argc, const char* const* argv, std::uint32_t* valor);

}  // namespace atractores
