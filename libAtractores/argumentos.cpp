/*
 * Turns decimal text into bounded unsigned numbers without letting the arithmetic overflow. The
 * command-line check hands its single argument to the lenient scanner, which isolates the run of
 * digits and passes just that run to the strict reader, so the range test lives in one place.
 * Success is the return value 1, and the number travels through the pointer.
 */
#include "libAtractores/argumentos.h"

#include <cctype>
#include <cstdio>
#include <limits>

namespace atractores {

int leerDecimal(std::string_view texto, std::uint64_t maximo, std::uint64_t* valor) {
  if (texto.empty()) {
    return 0;
  }
  std::uint64_t v = 0;
  for (const char c : texto) {
    if (c < '0' || c > '9') {
      return 0;
    }
    const auto cifra = static_cast<std::uint64_t>(c - '0');
    // With maximo 70 and v 7, a 0 passes (7 > 70 / 10 is false) and a 1 fails (7 > 69 / 10, which
    // is 6). Testing cifra > maximo first keeps the unsigned subtraction from wrapping.
    if (cifra > maximo || v > (maximo - cifra) / 10) {
      return 0;  // v * 10 + cifra > maximo, found without computing it
    }
    v = v * 10 + cifra;
  }
  *valor = v;
  return 1;
}

int leerArgumentoSinSigno(const char* texto, std::uint32_t* valor) {
  const char* p = texto;
  // The casts are needed because isspace and isdigit are undefined for negative char values.
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)) != 0) {
    ++p;
  }
  bool negativo = false;
  if (*p == '+' || *p == '-') {
    negativo = *p == '-';
    ++p;
  }
  const char* cifras = p;
  while (std::isdigit(static_cast<unsigned char>(*p)) != 0) {
    ++p;
  }
  if (p == cifras) {
    return 0;
  }
  constexpr std::uint32_t maximo = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t leido = 0;
  // Digits that do not fit in 32 bits, and every number but 0 with a minus
  // sign, fail every range check.
  if (leerDecimal(std::string_view(cifras, static_cast<std::size_t>(p - cifras)), maximo, &leido) != 1 ||
      (negativo && leido != 0)) {
    leido = maximo;
  }
  *valor = static_cast<std::uint32_t>(leido);
  return 1;
}

int leerArgumentoDeLaLineaDeComandos(int argc, const char* const* argv, std::uint32_t* valor) {
  if (argc != 2) {
    std::printf("N%cmero de argumentos inv%clido. Ingrese solo un argumento.\n", 163, 160);
    return 0;
  }
  if (leerArgumentoSinSigno(argv[1], valor) != 1) {
    std::printf("Error en el argumento. Aseg%crese de ingresar solo un n%cmero entero.\n", 163, 163);
    return 0;
  }
  return 1;
}

}  // namespace atractores
