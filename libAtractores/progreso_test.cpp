// The progress line against its definition: on a terminal, the percentage
// shown after each report is floor(100 hechas / unidades), drawn once per
// change; anywhere else, and when not asked for, not one byte.
#include "libAtractores/progreso.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pruebas/soporte.h"

namespace {

using namespace atractores;

// Runs `llamadas` with standard error on descriptor `destino`, then puts the
// test's own standard error back.
template <typename F>
void conErrorEn(int destino, F&& llamadas) {
  std::fflush(stderr);
  const int copia = dup(STDERR_FILENO);
  dup2(destino, STDERR_FILENO);
  llamadas();
  std::fflush(stderr);
  dup2(copia, STDERR_FILENO);
  close(copia);
}

// The lines drawn, in order: the text between carriage returns, without the
// padding, each redraw counted once.
std::vector<std::string> lineasDibujadas(const std::string& texto) {
  std::vector<std::string> lineas;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    std::size_t fin = texto.find('\r', inicio);
    if (fin == std::string::npos) {
      fin = texto.size();
    }
    std::string linea = texto.substr(inicio, fin - inicio);
    linea.erase(linea.find_last_not_of(' ') + 1);
    if (!linea.empty() && (lineas.empty() || lineas.back() != linea)) {
      lineas.push_back(linea);
    }
    inicio = fin + 1;
  }
  return lineas;
}

// Every call of the module, in the order a program makes them.
void ejercitarProgreso() {
  empezarReglaEnProgreso(1, 2, 30);
  empezarFaseEnProgreso("sucesores");
  contarUnidadesEnProgreso(10);
  for (std::uint64_t k = 0; k <= 10; ++k) {
    avanzarProgreso(k);
  }
  empezarFaseEnProgreso("atractores");
  borrarProgreso();
}

TEST(Progreso, NadaFueraDeUnTerminalNiSinPedirlo) {
  pruebas::DirectorioTemporal directorio;
  const auto ruta = directorio.ruta() / "error.txt";
  std::FILE* archivo = std::fopen(ruta.c_str(), "w");
  ASSERT_NE(archivo, nullptr);
  conErrorEn(fileno(archivo), [] {
    activarProgreso(true);
    EXPECT_FALSE(progresoVisible());
    ejercitarProgreso();
  });
  std::fclose(archivo);
  EXPECT_EQ(pruebas::leerBytes(ruta), "");

  pruebas::TerminalDePrueba terminal;
  conErrorEn(terminal.esclavo(), [] {
    activarProgreso(false);
    EXPECT_FALSE(progresoVisible());
    ejercitarProgreso();
  });
  EXPECT_EQ(terminal.terminar(), "");
}

TEST(Progreso, PorcentajeEsElDeLaDefinicionYSeDibujaUnaVezPorCambio) {
  const std::uint64_t grande = (std::uint64_t{1} << 63) + 5;
  const struct {
    std::uint64_t unidades;
    std::vector<std::uint64_t> cuentas;  // empty: every count from 0 to unidades
  } casos[] = {
      {1, {}},
      {3, {}},
      {7, {}},
      {100, {}},
      {101, {}},
      {1000, {}},
      {(1 << 24) + 3, {0, 1, 167772, 167773, 167774, 8388609, 8388610, 16777218, 16777219}},
      {grande, {0, grande / 100, grande / 100 + 1, grande / 2, grande - 1, grande}},
  };
  for (const auto& caso : casos) {
    std::vector<std::uint64_t> cuentas = caso.cuentas;
    if (cuentas.empty()) {
      for (std::uint64_t k = 0; k <= caso.unidades; ++k) {
        cuentas.push_back(k);
      }
    }
    std::vector<std::string> esperadas = {"regla 3 de 10 (30)", "regla 3 de 10 (30): niveles",
                                          "regla 3 de 10 (30): niveles 0 %"};
    unsigned __int128 ultimo = 0;
    for (const std::uint64_t k : cuentas) {
      const unsigned __int128 porcentaje = static_cast<unsigned __int128>(k) * 100 / caso.unidades;
      if (porcentaje != ultimo) {
        esperadas.push_back("regla 3 de 10 (30): niveles " +
                            std::to_string(static_cast<unsigned long long>(porcentaje)) + " %");
        ultimo = porcentaje;
      }
    }
    esperadas.push_back("regla 3 de 10 (30): atractores");

    pruebas::TerminalDePrueba terminal;
    conErrorEn(terminal.esclavo(), [&] {
      activarProgreso(true);
      EXPECT_TRUE(progresoVisible());
      empezarReglaEnProgreso(3, 10, 30);
      empezarFaseEnProgreso("niveles");
      contarUnidadesEnProgreso(caso.unidades);
      for (const std::uint64_t k : cuentas) {
        avanzarProgreso(k);
      }
      empezarFaseEnProgreso("atractores");
      borrarProgreso();
      activarProgreso(false);
    });
    const std::string texto = terminal.terminar();
    EXPECT_EQ(lineasDibujadas(texto), esperadas) << "unidades " << caso.unidades;
    // The last line is blanked: spaces over it, the cursor back at its start.
    const std::string ultima = "regla 3 de 10 (30): atractores";
    EXPECT_TRUE(texto.ends_with("\r\r" + std::string(ultima.size(), ' ') + "\r")) << "unidades " << caso.unidades;
  }
}

TEST(Progreso, UnaLineaCortaTapaLaLargaQueHabia) {
  pruebas::TerminalDePrueba terminal;
  conErrorEn(terminal.esclavo(), [] {
    activarProgreso(true);
    empezarReglaEnProgreso(10, 10, 184);
    empezarFaseEnProgreso("atractores");
    empezarFaseEnProgreso("sucesores");
    activarProgreso(false);
  });
  // The shorter line is padded to the longer one's width; the cursor waits
  // at the start of the line.
  EXPECT_EQ(terminal.terminar(),
            "\rregla 10 de 10 (184)\r"
            "\rregla 10 de 10 (184): atractores\r"
            "\rregla 10 de 10 (184): sucesores \r");
}

}  // namespace
