#include "resumenDeAtractores/archivoDeSalida.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "libAtractores/idioma.h"
#include "libAtractores/descriptores.h"

namespace atractores::resumen {

namespace {

// The files that no output may overwrite, by device and inode.
std::vector<std::pair<dev_t, ino_t>> entradasProtegidas;

bool esEntradaProtegida(const struct stat& datos) {
  for (const auto& [dispositivo, nodo] : entradasProtegidas) {
    if (datos.st_dev == dispositivo && datos.st_ino == nodo) {
      return true;
    }
  }
  return false;
}

// The path that a rename must replace for `ruta`: the file its symbolic
// links lead to (a link that leads nowhere, to the path it names), or
// `ruta` itself.
std::string calcularDestino(const char* ruta) {
  char resuelta[PATH_MAX];
  if (realpath(ruta, resuelta) != nullptr) {
    return resuelta;
  }
  std::string destino = ruta;
  for (int saltos = 0; saltos < 40; ++saltos) {
    char enlace[PATH_MAX];
    const ssize_t largo = readlink(destino.c_str(), enlace, sizeof enlace - 1);
    if (largo <= 0) {
      break;
    }
    enlace[largo] = '\0';
    const std::size_t barra = destino.rfind('/');
    destino = enlace[0] == '/' || barra == std::string::npos ? std::string(enlace)
                                                              : destino.substr(0, barra + 1) + enlace;
  }
  return destino;
}

}  // namespace

void protegerArchivoDeEntrada(const char* ruta) {
  struct stat datos {};
  if (stat(ruta, &datos) == 0) {
    entradasProtegidas.emplace_back(datos.st_dev, datos.st_ino);
  }
}

ArchivoDeSalida abrirArchivoDeSalida(const char* ruta) {
  ArchivoDeSalida a{-1, false, false, true, "", ""};
  if (*ruta == '\0') {
    return a;
  }
  struct stat datos {};
  const bool existe = stat(ruta, &datos) == 0;
  if (existe && esEntradaProtegida(datos)) {
    a.esEntrada = true;
    return a;
  }
  if (!existe || S_ISREG(datos.st_mode)) {
    a.destino = calcularDestino(ruta);
    a.descriptor = crearTemporalJunto(a.destino, existe ? &datos : nullptr, &a.temporal);
    a.enSuLugar = a.descriptor < 0;
  }
  if (a.enSuLugar) {
    // A FIFO with no reader fails at once; the writes then block as usual.
    struct stat abierto {};
    a.descriptor = abrirSinEsperar(ruta, O_WRONLY | O_CREAT | O_TRUNC, &abierto);
  }
  a.escrito = a.descriptor >= 0;
  return a;
}

void escribirEnArchivoDeSalida(ArchivoDeSalida* a, const void* bytes, std::size_t cuantos) {
  if (a->escrito) {
    a->escrito = escribirCompleto(a->descriptor, bytes, cuantos, EN_LA_POSICION_ACTUAL) == cuantos;
  }
}

int terminarArchivoDeSalida(ArchivoDeSalida* a, const char* ruta) {
  if (a->descriptor >= 0 && close(a->descriptor) != 0) {
    a->escrito = false;
  }
  a->descriptor = -1;
  if (a->escrito && !a->enSuLugar && std::rename(a->temporal.c_str(), a->destino.c_str()) != 0) {
    a->escrito = false;
  }
  if (a->escrito) {
    return 1;
  }
  if (!a->enSuLugar) {
    std::remove(a->temporal.c_str());
  } else {
    // Only what this program wrote in place of a regular file goes.
    struct stat datos {};
    if (!a->esEntrada && stat(ruta, &datos) == 0 && S_ISREG(datos.st_mode)) {
      std::remove(ruta);
    }
  }
  if (a->esEntrada) {
    std::printf(enIdioma("No se escribe el archivo %s: es uno de los archivos del directorio que se lee.\n",
                         "The file %s is not written: it is one of the files of the directory being read.\n"),
                ruta);
  } else {
    std::printf(enIdioma("No se pudo escribir el archivo %s.\n", "Could not write the file %s.\n"), ruta);
  }
  return 0;
}

}  // namespace atractores::resumen
