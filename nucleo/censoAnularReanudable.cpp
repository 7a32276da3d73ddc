/*
 * Runs a census as pieces and keeps a text file of the finished ones, so that a later run sums
 * what the file holds and computes the rest. The resumable call first reads the file into records
 * keyed by the exact text of each piece, then walks from the starting pieces to split them into
 * sums already known and pieces still to run. It rewrites the file with the lines that count
 * before opening it to append, and only then starts the threads. The threads reach the file
 * through two callbacks that share one write state, and the census is closed once every piece is
 * in the total.
 */
#include "nucleo/censoAnularReanudable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "nucleo/censoAnularSinMarcas.h"

namespace atractores {

namespace {

std::uint64_t calcularHuella(const std::string& texto) {
  std::uint64_t h = 14695981039346656037ULL;
  for (const char c : texto) {
    // Without the cast, a byte above 127 would be sign-extended where char is signed, and the hash
    // would differ between platforms.
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  return h;
}

std::string componerLinea(const PiezaDeCenso& p, const ParcialDeCenso& parcial,
                          const std::vector<PiezaDeCenso>& siguientes) {
  std::string linea = escribirPieza(p);
  linea += '\t';
  linea += escribirParcial(parcial);
  for (const PiezaDeCenso& s : siguientes) {
    linea += '\t';
    linea += escribirPieza(s);
  }
  // Holds 20 bytes: tab, '#', 16 digits, newline and the closing null. The hash covers the line up
  // to, not including, that last tab.
  char huella[24];
  std::snprintf(huella, sizeof huella, "\t#%016llx\n", static_cast<unsigned long long>(calcularHuella(linea)));
  return linea + huella;
}

// A line of the file as it was read: the piece's text, its sums and the
// texts of the pieces it handed on.
struct Registro {
  ParcialDeCenso parcial;
  // Kept as text because the walk looks records up by text.
  std::vector<std::string> siguientes;
};

// Reads one record line (without its newline). Returns false when it is cut
// short or its hash or any field is wrong.
bool leerRegistro(const std::string& linea, std::string* pieza, Registro* r) {
  const std::size_t corte = linea.rfind('\t');
  // The tail is 18 characters (tab, '#', 16 digits): with the last tab at 40, the line must be 58
  // long.
  if (corte == std::string::npos || linea.size() != corte + 18 || linea[corte + 1] != '#') {
    return false;
  }
  const std::string cuerpo = linea.substr(0, corte);
  char esperada[17];
  std::snprintf(esperada, sizeof esperada, "%016llx", static_cast<unsigned long long>(calcularHuella(cuerpo)));
  if (linea.compare(corte + 2, 16, esperada) != 0) {
    return false;
  }
  std::vector<std::string> campos;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fin = cuerpo.find('\t', inicio);
    campos.push_back(cuerpo.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio));
    if (fin == std::string::npos) {
      break;
    }
    inicio = fin + 1;
  }
  PiezaDeCenso p;
  // p only serves to check that the fields parse; what is kept is their text. On failure *r may be
  // left half filled, so the caller must drop it.
  if (campos.size() < 2 || leerPieza(campos[0], &p) != 1 || leerParcial(campos[1], &r->parcial) != 1) {
    return false;
  }
  for (std::size_t i = 2; i < campos.size(); ++i) {
    if (leerPieza(campos[i], &p) != 1) {
      return false;
    }
    r->siguientes.push_back(campos[i]);
  }
  *pieza = campos[0];
  return true;
}

// The context of both callbacks. It borrows the file, whose owner closes it. trabajar calls the
// callbacks under one mutex, so no lock is needed here.
struct Escritura {
  std::FILE* archivo = nullptr;
  std::string ruta;
  std::string error;  // the first failed write
};

void anotarEnArchivo(void* contexto, const PiezaDeCenso& p, const ParcialDeCenso& parcial,
                     const std::vector<PiezaDeCenso>& siguientes) {
  auto* e = static_cast<Escritura*>(contexto);
  // After a failed write the file may end in half a line, so nothing more is added behind it.
  if (!e->error.empty()) {
    return;
  }
  const std::string linea = componerLinea(p, parcial, siguientes);
  // The flush hands the line to the system at once, so it outlives a kill of the process.
  if (std::fwrite(linea.data(), 1, linea.size(), e->archivo) != linea.size() || std::fflush(e->archivo) != 0) {
    e->error = "No se pudo escribir el punto de control " + e->ruta + ": " + std::strerror(errno) + ".";
  }
}

// Once true, trabajar sets terminar and the other threads stop after the piece they have in hand.
bool fallaLaEscritura(void* contexto) { return !static_cast<Escritura*>(contexto)->error.empty(); }

struct CerrarArchivo {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string encabezadoDePuntoDeControl(std::uint32_t numeroDeRegla, std::uint32_t longitud) {
  return "censo anular sin marcas 1 regla " + std::to_string(numeroDeRegla) + " n " + std::to_string(longitud);
}

int censarConPuntoDeControl(std::uint32_t numeroDeRegla, std::uint32_t longitud, std::uint32_t hilos,
                            const std::string& ruta, bool continuar, std::uint64_t pasosPorPieza, CensoDeRegla* censo,
                            std::string* error) {
  // Tested before any file is opened, so a refusal leaves an existing checkpoint untouched.
  if (censo->conRepresentantes) {
    // The pieces of a checkpoint keep no cycle's least node.
    *error = "Un censo con punto de control no da los representantes de los atractores.";
    return CENSO_REANUDABLE_SIN_ARCHIVO;
  }
  const std::string encabezado = encabezadoDePuntoDeControl(numeroDeRegla, longitud);
  // What the file holds: its lines whole and sound, and the pieces still to
  // run.
  std::vector<std::string> lineas;
  ParcialDeCenso total;
  std::vector<PiezaDeCenso> pendientes;
  std::unordered_map<std::string, Registro> registros;
  // The line as read, to be written back unchanged with its hash.
  std::unordered_map<std::string, std::string> lineaDe;
  if (continuar) {
    std::unique_ptr<std::FILE, CerrarArchivo> leido(std::fopen(ruta.c_str(), "rb"));
    if (leido == nullptr && errno != ENOENT) {
      *error = "No se pudo leer el punto de control " + ruta + ": " + std::strerror(errno) + ".";
      return CENSO_REANUDABLE_SIN_ARCHIVO;
    }
    if (leido != nullptr) {
      std::string texto;
      char bloque[1 << 16];
      std::size_t leidos = 0;
      while ((leidos = std::fread(bloque, 1, sizeof bloque, leido.get())) > 0) {
        texto.append(bloque, leidos);
      }
      // fread gives 0 both at the end and on an error; only ferror tells them apart.
      if (std::ferror(leido.get()) != 0) {
        *error = "No se pudo leer el punto de control " + ruta + ": " + std::strerror(errno) + ".";
        return CENSO_REANUDABLE_SIN_ARCHIVO;
      }
      std::size_t inicio = 0;
      bool primera = true;
      while (inicio < texto.size()) {
        const std::size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) {
          break;  // cut short by the kill
        }
        const std::string linea = texto.substr(inicio, fin - inicio);
        inicio = fin + 1;
        if (primera) {
          if (linea != encabezado) {
            *error = ruta + " no es el punto de control de la regla " + std::to_string(numeroDeRegla) +
                     " a n = " + std::to_string(longitud) + ": no se sigue sobre él.";
            return CENSO_REANUDABLE_SIN_ARCHIVO;
          }
          primera = false;
          continue;
        }
        std::string pieza;
        Registro r;
        // A bad line is skipped and its piece runs again if reached. Of two lines for one piece
        // the first stands, in both maps.
        if (leerRegistro(linea, &pieza, &r) && registros.count(pieza) == 0) {
          lineaDe[pieza] = linea;
          registros.emplace(pieza, std::move(r));
        }
      }
    }
  }
  // From the starting pieces, through the pieces that count.
  std::deque<std::string> porVer;
  // If the starting pieces are S1 and S2, and the file has S1 handing on A and B, and A handing on
  // none, then S1 and A are summed, and S2 and B run.
  for (const PiezaDeCenso& p : listarPiezasIniciales(longitud)) {
    porVer.push_back(escribirPieza(p));
  }
  std::set<std::string> vistas;
  while (!porVer.empty()) {
    const std::string texto = std::move(porVer.front());
    porVer.pop_front();
    // Each text is taken once, so lines that name one another in a loop cannot keep the walk going
    // or be summed twice.
    if (!vistas.insert(texto).second) {
      continue;
    }
    const auto r = registros.find(texto);
    if (r == registros.end()) {
      PiezaDeCenso p;
      // Cannot fail: the text comes from escribirPieza or was parsed by leerRegistro.
      leerPieza(texto, &p);
      pendientes.push_back(std::move(p));
      continue;
    }
    sumarParcial(&total, r->second.parcial);
    lineas.push_back(lineaDe[texto]);
    porVer.insert(porVer.end(), r->second.siguientes.begin(), r->second.siguientes.end());
  }
  // The file again, with the lines that count only (so that what is added
  // never follows a line cut short), through a file beside it.
  const std::string temporal = ruta + ".nuevo";
  {
    std::unique_ptr<std::FILE, CerrarArchivo> nuevo(std::fopen(temporal.c_str(), "wb"));
    bool bien = nuevo != nullptr && std::fputs((encabezado + "\n").c_str(), nuevo.get()) >= 0;
    for (const std::string& linea : lineas) {
      bien = bien && std::fputs(linea.c_str(), nuevo.get()) >= 0 && std::fputc('\n', nuevo.get()) != EOF;
    }
    // Flushed before the rename, so that the file taking the final name already has its whole
    // content.
    bien = bien && std::fflush(nuevo.get()) == 0;
    if (!bien || std::rename(temporal.c_str(), ruta.c_str()) != 0) {
      *error = "No se pudo escribir el punto de control " + ruta + ": " + std::strerror(errno) + ".";
      std::remove(temporal.c_str());
      return CENSO_REANUDABLE_SIN_ARCHIVO;
    }
  }
  Escritura escritura;
  escritura.ruta = ruta;
  // Opened after the rename, since a handle taken earlier would append to the replaced file.
  std::unique_ptr<std::FILE, CerrarArchivo> archivo(std::fopen(ruta.c_str(), "ab"));
  if (archivo == nullptr) {
    *error = "No se pudo escribir el punto de control " + ruta + ": " + std::strerror(errno) + ".";
    return CENSO_REANUDABLE_SIN_ARCHIVO;
  }
  escritura.archivo = archivo.get();
  const SeguimientoDeCenso seguimiento{&escritura, anotarEnArchivo, fallaLaEscritura};
  const std::unique_ptr<ReglaDeCenso, void (*)(ReglaDeCenso*)> regla(nuevaReglaDeCenso(numeroDeRegla, longitud),
                                                                     liberarReglaDeCenso);
  // total already holds the sums from the file, and the new ones are added to it. With nothing
  // pending it returns 1 and leaves total as it was.
  const int hecho = censarPiezas(regla.get(), std::move(pendientes), hilos, pasosPorPieza, &seguimiento, &total, error);
  // Looked at before hecho: if the write of the last piece fails, censarPiezas can still return 1.
  if (!escritura.error.empty()) {
    *error = escritura.error;
    return CENSO_REANUDABLE_SIN_ARCHIVO;
  }
  if (hecho != 1) {
    return CENSO_REANUDABLE_FALLIDO;
  }
  return cerrarCenso(longitud, total, censo, error) == 1 ? CENSO_REANUDABLE_HECHO : CENSO_REANUDABLE_FALLIDO;
}

}  // namespace atractores
