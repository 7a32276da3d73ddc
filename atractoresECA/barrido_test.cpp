// The sweep's worker count against its definition: the most workers, up to
// one per core and one per rule, whose peak stays within half the memory;
// and the sweep under a memory limit that its workers do not fit.
#include "atractoresECA/barrido.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace atractores::eca {
namespace {

TEST(BarridoDeReglas, TrabajadoresSegunNucleosYMemoria) {
  constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
  for (std::uint32_t n = 3; n <= 24; ++n) {
    for (std::uint32_t nucleos = 0; nucleos <= 17; ++nucleos) {
      for (std::uint64_t memoria : {std::uint64_t{0}, GiB / 2, GiB + GiB / 2, 3 * GiB, 23 * GiB, 256 * GiB}) {
        std::uint32_t esperado = 1;
        for (std::uint32_t k = 1; k <= nucleos && k <= 10; ++k) {
          if (memoriaDelBarrido(n, k) <= memoria / FRACCION_DE_MEMORIA) {
            esperado = k;
          }
        }
        EXPECT_EQ(calcularNumeroDeTrabajadores(n, nucleos, memoria), esperado)
            << "n " << n << ", " << nucleos << " cores, " << memoria << " bytes";
        // The diagrams: the most, up to the slack past the workers and one
        // per rule, that fit as the workers' do; never fewer than workers.
        std::uint32_t diagramas = esperado;
        for (std::uint32_t k = esperado; k <= esperado + DIAGRAMAS_DE_HOLGURA && k <= 10; ++k) {
          if (memoriaDelBarrido(n, k) <= memoria / FRACCION_DE_MEMORIA) {
            diagramas = k;
          }
        }
        EXPECT_EQ(calcularNumeroDeDiagramas(n, esperado, memoria), diagramas)
            << "n " << n << ", " << esperado << " workers, " << memoria << " bytes";
      }
    }
  }
  // The figures of docs/atractoresECA.md at n = 24: a worker's diagram of 256 MiB and
  // rule 15's cycle arrays once; four workers on four cores of this machine.
  EXPECT_EQ(memoriaDelBarrido(24, 1), (std::uint64_t{256 + 12} << 20) + 192 * (std::uint64_t{1} << 20));
  EXPECT_EQ(calcularNumeroDeTrabajadores(24, 4, 23 * GiB), 4U);
  EXPECT_EQ(calcularNumeroDeTrabajadores(24, 15, 3 * GiB), 5U);
}

}  // namespace
#if !defined(__SANITIZE_ADDRESS__)
// The sweep on `trabajadores` workers and `diagramas` diagrams in a child
// process under an address-space limit of `limite` bytes, in `directorio`:
// its exit status (ESTADO_SIN_MEMORIA when memory ran out) and its console.
std::pair<int, std::string> barrerEnUnHijo(const std::filesystem::path& directorio, rlim_t limite,
                                            std::uint32_t trabajadores, std::uint32_t diagramas) {
  const std::filesystem::path consola = directorio / "consola.txt";
  const pid_t hijo = fork();
  if (hijo == 0) {
    const int salida = open(consola.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (salida < 0 || dup2(salida, STDOUT_FILENO) < 0 || chdir(directorio.c_str()) != 0) {
      _exit(127);
    }
    const rlimit espacio{limite, limite};
    setrlimit(RLIMIT_AS, &espacio);
    barrerReglas(20, trabajadores, diagramas);
    std::fflush(stdout);
    _exit(0);
  }
  int estado = -1;
  waitpid(hijo, &estado, 0);
  return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, pruebas::leerBytes(consola)};
}

// Four workers and six diagrams under an address-space limit a little above
// the least with which one worker and one diagram write every rule: the
// workers' memory runs out, and they give their rules back to fewer, down
// to one, as they must, to end with the console and files of one worker.
// (Only in the normal build: the sanitizers' runtime reserves far more
// address space than such a limit.)
TEST(BarridoDeReglas, SinMemoriaParaTodosTerminaConMenos) {
  constexpr rlim_t MiB = rlim_t{1} << 20;
  pruebas::DirectorioTemporal libre;
  const auto referencia = barrerEnUnHijo(libre.ruta(), RLIM_INFINITY, 1, 1);
  ASSERT_EQ(referencia.first, 0);
  const auto bastan = [&](rlim_t bytes) {
    pruebas::DirectorioTemporal directorio;
    return barrerEnUnHijo(directorio.ruta(), bytes, 1, 1) == referencia;
  };
  const rlim_t sobran = pruebas::menorLimiteDeMemoriaQueBasta(bastan);
  ASSERT_NE(sobran, 0u);
  pruebas::DirectorioTemporal directorio;
  const auto conCuatro = barrerEnUnHijo(directorio.ruta(), sobran + 32 * MiB, 4, 6);
  EXPECT_EQ(conCuatro.first, 0);
  EXPECT_TRUE(conCuatro.second == referencia.second) << conCuatro.second;
  for (const char* regla : pruebas::REGLAS_DEL_BARRIDO) {
    const std::filesystem::path relativo = std::filesystem::path("resultados/n20") / (std::string("r") + regla);
    for (const char* archivo : {"nodosSiguientes.nod", "niveles.niv", "atractores.met", "atractores.atr"}) {
      EXPECT_EQ(pruebas::leerBytes(directorio.ruta() / relativo / archivo),
                pruebas::leerBytes(libre.ruta() / relativo / archivo))
          << (relativo / archivo).string();
    }
  }
}
#endif

}  // namespace atractores::eca
