#include "libAtractores/archivosDeResultados.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "libAtractores/paginaDeCodigos850.h"

namespace atractores {

namespace {

// Prints on `mensajes`, or nothing when it is nullptr.
__attribute__((format(printf, 2, 3))) void decir(std::FILE* mensajes, const char* formato, ...) {
  if (mensajes == nullptr) {
    return;
  }
  std::va_list argumentos;
  va_start(argumentos, formato);
  std::vfprintf(mensajes, formato, argumentos);
  va_end(argumentos);
}

// Keeps the description of the first file that failed.
void anotarFallo(const char** fallido, const char* descripcion) {
  if (*fallido == nullptr) {
    *fallido = descripcion;
  }
}

// Opens `directorio`/`nombre` with `modo`.
std::FILE* abrirEnDirectorio(const char* directorio, const char* nombre, const char* modo) {
  return std::fopen(rutaEnDirectorio(directorio, nombre).c_str(), modo);
}

// Writes a per-node array in one call and says whether every byte of it
// reached the file: a write that only reached the stream's buffer and then
// fails on the flush is a failed write too.
bool escribirArreglo(std::FILE* archivo, const std::uint64_t* valores, std::uint64_t cuantos) {
  const std::size_t escritos = std::fwrite(valores, sizeof(std::uint64_t), cuantos, archivo);
  return escritos == cuantos && std::fflush(archivo) == 0;
}

// One of the two per-node files: header, creation, one write, its message.
int escribirArchivoPorNodo(const char* directorio, const char* nombre, const char* encabezado,
                           const char* descripcion, std::uint64_t numeroDeNodos, const std::uint64_t* valores,
                           std::FILE* mensajes, const char** fallido) {
  decir(mensajes, "%s\n", encabezado);
  std::FILE* archivo = abrirEnDirectorio(directorio, nombre, "wb");
  if (archivo == nullptr) {
    decir(mensajes, "No se pudo crear el archivo de %s.\n", descripcion);
    anotarFallo(fallido, descripcion);
    return 0;
  }
  if (escribirArreglo(archivo, valores, numeroDeNodos)) {
    decir(mensajes, "Archivo de %s escrito correctamente.\n", descripcion);
  } else {
    decir(mensajes, "El archivo de %s no se escribi%c correctamente.\n", descripcion, O_ACENTUADA);
    anotarFallo(fallido, descripcion);
  }
  std::fclose(archivo);
  return 1;
}

bool escribirRegistro(std::FILE* archivo, std::uint64_t valor) {
  return std::fwrite(&valor, sizeof valor, 1, archivo) == 1;
}

}  // namespace

int crearDirectorioDeResultados(char (&ruta)[LONGITUD_DE_RUTA_DE_DIRECTORIO], std::uint32_t tamano,
                                const char* regla) {
  if (escribirRutaDeResultados(ruta, tamano, regla) == 0) {
    return 0;
  }
  crearDirectorioDeResultados(tamano, regla);
  return 1;
}

std::string crearDirectorioDeResultados(std::uint32_t tamano, const std::string& regla) {
  const std::string delTamano = std::string(DIRECTORIO_DE_RESULTADOS) + "/n" + std::to_string(tamano);
  const std::string ruta = delTamano + "/r" + regla;
  mkdir(DIRECTORIO_DE_RESULTADOS, 0777);
  mkdir(delTamano.c_str(), 0777);
  mkdir(ruta.c_str(), 0777);
  return ruta;
}

namespace {

// The four files, with the messages on `mensajes` (nullptr: none) and the
// first file that failed in *fallido.
int escribirArchivos(const char* directorio, std::uint64_t numeroDeNodos, const std::uint64_t* idDeNodosSiguientes,
                     const std::uint64_t* niveles, const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores,
                     std::FILE* mensajes, const char** fallido) {
  if (escribirArchivoPorNodo(directorio, NOMBRE_DE_NODOS_SIGUIENTES, "\n-----ARCHIVO DE ID DE NODOS SIGUIENTES-----",
                             DESCRIPCION_DE_NODOS_SIGUIENTES, numeroDeNodos, idDeNodosSiguientes, mensajes, fallido) == 0) {
    return 0;
  }
  if (escribirArchivoPorNodo(directorio, NOMBRE_DE_NIVELES, "\n-----ARCHIVO DE NIVELES-----", DESCRIPCION_DE_NIVELES,
                             numeroDeNodos, niveles, mensajes, fallido) == 0) {
    return 0;
  }

  decir(mensajes, "\n-----ARCHIVOS DE ATRACTORES-----\n");
  std::FILE* metadatos = abrirEnDirectorio(directorio, NOMBRE_DE_METADATOS, "wb");
  if (metadatos == nullptr) {
    decir(mensajes, "No se pudo crear el archivo de metadatos de atractores.\n");
    anotarFallo(fallido, DESCRIPCION_DE_METADATOS);
    return 0;
  }
  // The count is flushed at once: a file that cannot take it is reported here,
  // before atractores.atr is touched.
  if (!escribirRegistro(metadatos, atractores->longitud) || std::fflush(metadatos) != 0) {
    decir(mensajes, "El archivo de metadatos de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
    anotarFallo(fallido, DESCRIPCION_DE_METADATOS);
    std::fclose(metadatos);
    return 0;
  }
  std::FILE* valores = abrirEnDirectorio(directorio, NOMBRE_DE_VALORES, "wb");
  if (valores == nullptr) {
    decir(mensajes, "No se pudo crear el archivo de valores de atractores.\n");
    anotarFallo(fallido, DESCRIPCION_DE_VALORES);
    std::fclose(metadatos);
    return 0;
  }

  // One attractor at a time: its nodes, then its length and offset.
  bool valoresCorrectos = true;
  bool metadatosCorrectos = true;
  std::uint64_t desplazamiento = 0;
  for (std::uint64_t i = 0; i < atractores->longitud; ++i) {
    const ArregloDinamicoDeEnteros* ciclo = atractores->elementos[i];
    if (std::fwrite(ciclo->elementos, sizeof(std::uint64_t), ciclo->longitud, valores) != ciclo->longitud) {
      // The entries of this attractor and of those after it never reach
      // atractores.met either, so neither file is complete.
      valoresCorrectos = false;
      metadatosCorrectos = false;
      break;
    }
    if (!escribirRegistro(metadatos, ciclo->longitud) || !escribirRegistro(metadatos, desplazamiento)) {
      metadatosCorrectos = false;
      break;
    }
    desplazamiento += sizeof(std::uint64_t) * ciclo->longitud;
  }
  // What is still buffered counts as written only once it reaches the file.
  valoresCorrectos = valoresCorrectos && std::fflush(valores) == 0;
  metadatosCorrectos = metadatosCorrectos && std::fflush(metadatos) == 0;

  if (valoresCorrectos) {
    decir(mensajes, "Archivo de valores de atractores escrito correctamente.\n");
  } else {
    decir(mensajes, "El archivo de valores de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
    anotarFallo(fallido, DESCRIPCION_DE_VALORES);
  }
  if (metadatosCorrectos) {
    decir(mensajes, "Archivo de metadatos de atractores escrito correctamente.\n");
  } else {
    decir(mensajes, "El archivo de metadatos de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
    anotarFallo(fallido, DESCRIPCION_DE_METADATOS);
  }
  std::fclose(valores);
  std::fclose(metadatos);
  return 1;
}

}  // namespace

int escribirArchivosDeResultados(const char* directorio, std::uint64_t numeroDeNodos,
                                 const std::uint64_t* idDeNodosSiguientes, const std::uint64_t* niveles,
                                 const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores) {
  const char* fallido = nullptr;
  return escribirArchivos(directorio, numeroDeNodos, idDeNodosSiguientes, niveles, atractores, stdout, &fallido);
}

int escribirArchivosDeResultadosEnSilencio(const char* directorio, std::uint64_t numeroDeNodos,
                                           const std::uint64_t* idDeNodosSiguientes, const std::uint64_t* niveles,
                                           const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores,
                                           const char** archivoFallido) {
  *archivoFallido = nullptr;
  escribirArchivos(directorio, numeroDeNodos, idDeNodosSiguientes, niveles, atractores, nullptr, archivoFallido);
  return *archivoFallido == nullptr ? 1 : 0;
}

int leerNumeroDeAtractores(const char* rutaDeMetadatos) {
  std::FILE* metadatos = std::fopen(rutaDeMetadatos, "rb");
  if (metadatos == nullptr) {
    std::printf("No se pudo leer el archivo de metadatos de atractores.\n");
    return 0;
  }
  std::printf("\n-----ATRACTORES-----\n");
  std::uint64_t numeroDeAtractores = 0;
  const bool leido = std::fread(&numeroDeAtractores, sizeof numeroDeAtractores, 1, metadatos) == 1;
  std::fclose(metadatos);
  if (!leido) {
    std::printf("El archivo de metadatos de atractores no contiene el n%cmero de atractores.\n", U_ACENTUADA);
    return 0;
  }
  std::printf("Hay %zu atractores\n", static_cast<std::size_t>(numeroDeAtractores));
  return 1;
}

void imprimirNodosYAtractores(std::uint64_t numeroDeNodos, const std::uint64_t* idDeNodosSiguientes,
                              const std::uint64_t* niveles,
                              const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores) {
  for (std::uint64_t k = 0; k < numeroDeNodos; ++k) {
    std::printf("%zu -> %llu, nivel %llu\n", static_cast<std::size_t>(k),
                static_cast<unsigned long long>(idDeNodosSiguientes[k]), static_cast<unsigned long long>(niveles[k]));
  }
  std::printf("\n-----ATRACTORES-----\n");
  std::printf("Hay %zu atractores\n", static_cast<std::size_t>(atractores->longitud));
  for (std::uint64_t i = 0; i < atractores->longitud; ++i) {
    const ArregloDinamicoDeEnteros* ciclo = atractores->elementos[i];
    std::printf("Atractor %zu\n", static_cast<std::size_t>(i));
    std::printf("{");
    for (std::uint64_t j = 0; j + 1 < ciclo->longitud; ++j) {
      std::printf("%llu, ", static_cast<unsigned long long>(ciclo->elementos[j]));
    }
    if (ciclo->longitud > 0) {
      std::printf("%llu}\n", static_cast<unsigned long long>(ciclo->elementos[ciclo->longitud - 1]));
    } else {
      std::printf("}\n");
    }
  }
}

}  // namespace atractores
