/*
 * Parses the text of a Life-like rule into two nine-bit sets of neighbour counts and derives from
 * them its names, number, dual and class. For stepping nodes, compilarReglaTotalistica expands the
 * sets into a table indexed by three stacked rows, and sucesoresPorFilas reads that table for
 * whole runs of consecutive nodes. The table carries its side length, which fixes how the nodes
 * passed with it are split into rows.
 */
#include "nucleo/reglaTotalistica.h"

#include <bit>
#include <cctype>

namespace atractores {

namespace {

constexpr std::uint32_t VECINAS_MAXIMAS = 8;
constexpr std::uint32_t TODAS_LAS_CUENTAS = (1U << (VECINAS_MAXIMAS + 1)) - 1;

// The counts 8-k for every k of `cuentas`.
std::uint32_t invertirCuentas(std::uint32_t cuentas) {
  std::uint32_t invertidas = 0;
  for (std::uint32_t k = 0; k <= VECINAS_MAXIMAS; ++k) {
    if ((cuentas >> k) & 1) {
      invertidas |= 1U << (VECINAS_MAXIMAS - k);
    }
  }
  return invertidas;
}

// Reads the digits after a letter into `cuentas`; returns the position after
// them, or npos when a digit is repeated or above 8.
std::size_t leerCuentas(const std::string& texto, std::size_t i, std::uint32_t* cuentas) {
  *cuentas = 0;
  // The cast matters because std::isdigit is undefined for a negative char.
  for (; i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i])); ++i) {
    const std::uint32_t k = static_cast<std::uint32_t>(texto[i] - '0');
    if (k > VECINAS_MAXIMAS || ((*cuentas >> k) & 1) != 0) {
      return std::string::npos;
    }
    *cuentas |= 1U << k;
  }
  return i;
}

// The counts of `cuentas` as digits in ascending order.
void escribirCuentas(std::uint32_t cuentas, std::string* texto) {
  for (std::uint32_t k = 0; k <= VECINAS_MAXIMAS; ++k) {
    if ((cuentas >> k) & 1) {
      *texto += static_cast<char>('0' + k);
    }
  }
}

}  // namespace

int leerReglaTotalistica(const std::string& texto, ReglaTotalistica* regla) {
  if (texto.empty() || std::toupper(static_cast<unsigned char>(texto[0])) != 'B') {
    return 0;
  }
  std::uint32_t nacimiento = 0;
  std::size_t i = leerCuentas(texto, 1, &nacimiento);
  // npos has to be tested first, since npos + 1 wraps to 0 and would pass the length test; that
  // test in turn keeps texto[i + 1] in range.
  if (i == std::string::npos || i + 1 >= texto.size() || texto[i] != '/' ||
      std::toupper(static_cast<unsigned char>(texto[i + 1])) != 'S') {
    return 0;
  }
  std::uint32_t supervivencia = 0;
  i = leerCuentas(texto, i + 2, &supervivencia);
  // One comparison rejects both npos and leftover text: "B3/S23 " stops at position 6 of 7.
  if (i != texto.size()) {
    return 0;
  }
  // Stored only once the whole text is accepted, so a failed read leaves the caller's rule
  // untouched.
  regla->nacimiento = nacimiento;
  regla->supervivencia = supervivencia;
  return 1;
}

std::string nombreDeReglaTotalistica(ReglaTotalistica regla) {
  std::string nombre = "B";
  escribirCuentas(regla.nacimiento, &nombre);
  nombre += "/S";
  escribirCuentas(regla.supervivencia, &nombre);
  return nombre;
}

std::string nombreDeDirectorioTotalistico(ReglaTotalistica regla) {
  if (codigoDeReglaTotalistica(regla) == codigoDeReglaTotalistica(REGLA_LIFE)) {
    return NOMBRE_DE_REGLA_LIFE;
  }
  std::string nombre = nombreDeReglaTotalistica(regla);
  // The slash is always found, because nombreDeReglaTotalistica writes it even between empty
  // lists.
  nombre.erase(nombre.find('/'), 1);
  return nombre;
}

ReglaTotalistica complementarReglaTotalistica(ReglaTotalistica regla) {
  // For B3/S23 the counts not in S are 0, 1, 4 to 8, which mirror to B0123478; those not in B
  // mirror to S01234678.
  return {invertirCuentas(~regla.supervivencia & TODAS_LAS_CUENTAS),
          invertirCuentas(~regla.nacimiento & TODAS_LAS_CUENTAS)};
}

std::uint32_t codigoDeReglaTotalistica(ReglaTotalistica regla) {
  // B3/S23 gives 8 + (12 << 9) = 6152. Birth bits above 8 would overlap the survival set.
  return regla.nacimiento | (regla.supervivencia << (VECINAS_MAXIMAS + 1));
}

ReglaTotalistica claseDeReglaTotalistica(ReglaTotalistica regla) {
  const ReglaTotalistica dual = complementarReglaTotalistica(regla);
  return codigoDeReglaTotalistica(dual) < codigoDeReglaTotalistica(regla) ? dual : regla;
}

std::uint32_t tamanoDeClaseTotalistica(ReglaTotalistica regla) {
  return codigoDeReglaTotalistica(complementarReglaTotalistica(regla)) == codigoDeReglaTotalistica(regla) ? 1 : 2;
}

TablaDeFilas compilarReglaTotalistica(std::uint32_t lado, ReglaTotalistica regla) {
  TablaDeFilas tabla{lado, std::vector<std::uint8_t>(std::size_t{1} << (3 * lado))};
  const std::uint32_t mascara = (1U << lado) - 1;
  // Column j is bit lado-1-j: its left neighbour is one bit higher, its
  // right neighbour one bit lower, both wrapping around the row. Per row
  // value and bit, the live cells of the three columns around it and of
  // the two beside it.
  std::uint8_t ventana[1U << LADO_MAXIMO_DE_FILAS][LADO_MAXIMO_DE_FILAS];
  // Both arrays are sized for LADO_MAXIMO_DE_FILAS, so a larger side would index past them.
  std::uint8_t laterales[1U << LADO_MAXIMO_DE_FILAS][LADO_MAXIMO_DE_FILAS];
  for (std::uint32_t v = 0; v <= mascara; ++v) {
    for (std::uint32_t bit = 0; bit < lado; ++bit) {
      // From side 3 on these are two different bits; on a shorter row they would coincide and one
      // neighbour would be lost.
      const std::uint32_t lados = (1U << posteriorEnElLado(bit, lado)) | (1U << anteriorEnElLado(bit, lado));
      laterales[v][bit] = static_cast<std::uint8_t>(std::popcount(v & lados));
      ventana[v][bit] = static_cast<std::uint8_t>(laterales[v][bit] + ((v >> bit) & 1));
    }
  }
  for (std::uint32_t indice = 0; indice < (1U << (3 * lado)); ++indice) {
    const std::uint32_t arriba = indice >> (2 * lado);
    const std::uint32_t fila = (indice >> lado) & mascara;
    const std::uint32_t abajo = indice & mascara;
    std::uint32_t siguiente = 0;
    for (std::uint32_t bit = 0; bit < lado; ++bit) {
      // The rows above and below count three columns each, the cell's own row only the two beside
      // it, so the sum stays within 0 to 8. With side 4, B3/S23, empty outer rows and fila 0111,
      // bit 1 has two neighbours and survives, bits 0 and 2 have one and die, and bit 3 is dead
      // with two, giving 0010.
      const std::uint32_t vecinas = ventana[arriba][bit] + ventana[abajo][bit] + laterales[fila][bit];
      const std::uint32_t cuentas = ((fila >> bit) & 1) != 0 ? regla.supervivencia : regla.nacimiento;
      siguiente |= ((cuentas >> vecinas) & 1) << bit;
    }
    tabla.filaSiguiente[indice] = static_cast<std::uint8_t>(siguiente);
  }
  return tabla;
}

void sucesoresPorFilas(const TablaDeFilas& tabla, std::uint64_t primerNodo, std::uint64_t cuantos,
                       std::uint64_t* sucesores) {
  const std::uint32_t lado = tabla.longitudDeLado;
  const std::uint8_t* filaSiguiente = tabla.filaSiguiente.data();
  const std::uint32_t valoresDeFila = 1U << lado;
  const std::uint32_t mascara = valoresDeFila - 1;
  const std::uint32_t ultima = lado - 1;
  // Shift that puts row i of a node in place: row 0 is the highest.
  const auto desplazamiento = [lado](std::uint32_t i) { return (lado - 1 - i) * lado; };
  std::uint32_t filas[LADO_MAXIMO_DE_FILAS];
  // Each pass writes a full 2^L outputs, which is why cuantos must be a multiple of that, and
  // primerNodo must be one for the last row to start at zero.
  for (std::uint64_t inicio = primerNodo; inicio < primerNodo + cuantos; inicio += valoresDeFila) {
    for (std::uint32_t i = 0; i < ultima; ++i) {
      filas[i] = static_cast<std::uint32_t>(inicio >> desplazamiento(i)) & mascara;
    }
    std::uint64_t fijas = 0;
    // Empty at side 3, where every row touches the last one; at side 5 it covers rows 1 and 2.
    for (std::uint32_t i = 1; i + 2 < lado; ++i) {
      const std::uint32_t indice = (filas[i - 1] << (2 * lado)) | (filas[i] << lado) | filas[i + 1];
      fijas |= std::uint64_t{filaSiguiente[indice]} << desplazamiento(i);
    }
    // The run's last row r enters row 0 from above, row L-2 from below and
    // row L-1 as itself.
    const std::uint32_t baseDeLaPrimera = (filas[0] << lado) | filas[1];
    // Needs a side of at least 3, or ultima - 2 would wrap below zero.
    const std::uint32_t baseDeLaPenultima = (filas[ultima - 2] << (2 * lado)) | (filas[ultima - 1] << lado);
    const std::uint32_t baseDeLaUltima = (filas[ultima - 1] << (2 * lado)) | filas[0];
    std::uint64_t* salida = sucesores + (inicio - primerNodo);
    // Each base leaves zero the field that r fills, so OR completes the index. Entry r is the
    // successor of node inicio + r, and its last row needs no shift because it occupies the lowest
    // bits.
    for (std::uint32_t r = 0; r < valoresDeFila; ++r) {
      salida[r] = fijas |
                  (std::uint64_t{filaSiguiente[baseDeLaPrimera | (r << (2 * lado))]} << desplazamiento(0)) |
                  (std::uint64_t{filaSiguiente[baseDeLaPenultima | r]} << desplazamiento(ultima - 1)) |
                  filaSiguiente[baseDeLaUltima | (r << lado)];
    }
  }
}

}  // namespace atractores
