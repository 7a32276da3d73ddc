// The accented letters of the console messages, as their code page 850 byte
// values. The programs print them through a "%c" argument, so that the bytes
// on standard output are those of the code page whatever the source encoding.
#pragma once

namespace atractores {

inline constexpr int E_ACENTUADA = 130;            // é
inline constexpr int A_ACENTUADA = 160;            // á
inline constexpr int I_ACENTUADA = 161;            // í
inline constexpr int O_ACENTUADA = 162;            // ó
inline constexpr int U_ACENTUADA = 163;            // ú
inline constexpr int ENE_CON_TILDE = 164;          // ñ
inline constexpr int A_ACENTUADA_MAYUSCULA = 181;  // Á

}  // namespace atractores
