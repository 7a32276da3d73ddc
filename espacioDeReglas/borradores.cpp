/*
 * Keeps the rows of a run in drafts beside the CSVs, so that an interrupted run can be resumed,
 * and replaces each CSV in one step at the end. A draft holds the command, the header and the rows
 * in the order they finished; opening with `continuar` reads it back, checks it and rewrites it
 * with the rows kept. The calls go abrir, agregar for each finished row, then terminar, which
 * writes the tables again in job order from the rows it is given. A destination that exists but is
 * not a regular file has no draft and is written directly. The three drafts share one routine for
 * blocks and one for writing through a temporary file.
 */
#include "espacioDeReglas/borradores.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

#include "filaDeRegla/csv.h"
#include "libAtractores/descriptores.h"
#include "libAtractores/idioma.h"

namespace atractores::espacio {

namespace {

constexpr const char* SUFIJO_DE_BORRADOR = ".parcial";
// In the classes' draft, the line after a job's block: "# " and its row.
constexpr const char* MARCA = "# ";
// Line 1 of a draft: this and the command.
constexpr const char* ORDEN = "# espacioDeReglas ";

// Empty pieces are kept: "a,,b" gives three, an empty text gives one, and a text ending in the
// separator gives an empty last piece. The column counts and the handling of a cut last line
// depend on this.
std::vector<std::string> partir(const std::string& texto, char separador) {
  std::vector<std::string> partes;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fin = texto.find(separador, inicio);
    // At the last piece `fin` is npos and the length is huge; substr cuts it to what is left.
    partes.push_back(texto.substr(inicio, fin - inicio));
    if (fin == std::string::npos) {
      return partes;
    }
    inicio = fin + 1;
  }
}

bool esCuenta(const std::string& t, std::uint64_t* valor) {
  // Nineteen digits reach at most 9,999,999,999,999,999,999, below 2^64, so strtoull cannot
  // overflow. Testing for digits first also refuses the signs and leading spaces that strtoull
  // would accept.
  if (t.empty() || t.size() > 19 || t.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *valor = std::strtoull(t.c_str(), nullptr, 10);
  return true;
}

bool esFraccion(const std::string& t, double* valor) {
  const std::size_t punto = t.find('.');
  std::uint64_t entero = 0;
  std::uint64_t decimales = 0;
  // Digits are needed on both sides of the point: "0.5" passes, while ".5", "1" and "1e3" do not.
  if (punto == std::string::npos || !esCuenta(t.substr(0, punto), &entero) ||
      !esCuenta(t.substr(punto + 1), &decimales)) {
    return false;
  }
  *valor = std::strtod(t.c_str(), nullptr);
  return true;
}

// With commas, quotes and blanks barred from names, splitting a line at its commas cannot break a
// name in two.
bool esNombre(const std::string& t) { return !t.empty() && t.find_first_of("\", \t\r") == std::string::npos; }

// A table row of the CSV back into its figures; true only when the row is
// exactly what escribirFilaCsv writes for them.
bool leerFila(const std::string& linea, FilaDeTabla* f) {
  const std::vector<std::string> c = partir(linea, ',');
  std::uint64_t v[10] = {};
  // The size test on the quoted field comes before the look at its ends: a lone quote is both
  // first and last character, and would make the length taken further down wrap around.
  if (c.size() != 14 || !esNombre(c[1]) || !esNombre(c[2]) || c[13].size() < 2 || c[13].front() != '"' ||
      c[13].back() != '"') {
    return false;
  }
  // The columns that hold counts, in the order their values land in `v`. Columns 1 and 2 are
  // names, 10 and 12 fractions, and 13 the quoted text, so the nine indices here and the
  // assignments below must change together.
  const int cuentas[] = {0, 3, 4, 5, 6, 7, 8, 9, 11};
  for (std::size_t k = 0; k < std::size(cuentas); ++k) {
    if (!esCuenta(c[cuentas[k]], &v[k])) {
      return false;
    }
  }
  *f = FilaDeTabla{};
  // The limits on `v[0]` and `v[1]` come before the casts to 32 bits, where 4294967297 would turn
  // into 1.
  if (!esFraccion(c[10], &f->fraccionDeCuencaMayor) || !esFraccion(c[12], &f->segundos) || v[0] > UINT32_MAX ||
      v[1] > UINT32_MAX) {
    return false;
  }
  f->tamano = static_cast<std::uint32_t>(v[0]);
  f->regla = c[1];
  f->clase = c[2];
  f->tamanoDeClase = static_cast<std::uint32_t>(v[1]);
  f->atractores = v[2];
  f->orbitas = v[3];
  f->nodosEnAtractores = v[4];
  f->jardinesDelEden = v[5];
  f->nivelMaximo = v[6];
  f->cuencaMayor = v[7];
  f->gradoDeEntradaMaximo = v[8];
  f->espectro = c[13].substr(1, c[13].size() - 2);
  // Writing the figures again and comparing catches what the parsing lets through, such as "07"
  // read as 7. It also ensures that a kept row goes into the new draft byte for byte as it was.
  return escribirFilaCsv(*f) == linea + "\n";
}

// A line of n, the rule and five counts (the classes' and the
// representatives' CSVs): its key (n and the rule) and the counts.
bool leerLineaDeCinco(const std::string& linea, std::string* clave, std::uint64_t v[5]) {
  const std::vector<std::string> c = partir(linea, ',');
  std::uint64_t n = 0;
  // The key keeps the text of the two columns, not the parsed number, so a size written "07"
  // cannot match the key of a row whose size is 7.
  if (c.size() != 7 || !esCuenta(c[0], &n) || !esNombre(c[1])) {
    return false;
  }
  for (std::size_t k = 0; k < 5; ++k) {
    if (!esCuenta(c[k + 2], &v[k])) {
      return false;
    }
  }
  *clave = c[0] + "," + c[1];
  return true;
}

// A line of the classes' CSV: its key and the class.
bool leerClase(const std::string& linea, std::string* clave, ClaseDeAtractores* clase) {
  std::uint64_t v[5] = {};
  if (!leerLineaDeCinco(linea, clave, v)) {
    return false;
  }
  *clase = {v[0], v[1], v[2], v[3], v[4]};
  return true;
}

// A line of the representatives' CSV: its key and the representative.
bool leerRepresentante(const std::string& linea, std::string* clave, RepresentanteDeAtractores* r) {
  std::uint64_t v[5] = {};
  if (!leerLineaDeCinco(linea, clave, v)) {
    return false;
  }
  *r = {v[0], v[1], v[2], v[3], v[4]};
  return true;
}

// What differs between the two drafts of blocks, the classes' and the
// representatives': how a line reads, which lines must follow one another,
// whether a block adds up to its row, and the words of the refusals.
template <typename T>
struct FormaDeBloque {
  // `leer` must fill both the key and the value when it returns true; `cuadra` is asked only once
  // a block is closed, when its row is known.
  bool (*leer)(const std::string& linea, std::string* clave, T* valor);
  // The order is strict, so two equal entries fail it and a repeated line is refused without a
  // separate test.
  bool (*antes)(const T& a, const T& b);      // a must come before b
  bool (*cuadra)(const FilaDeTabla& f, const std::vector<T>& bloque);
  const char* los;    // "las clases", "the classes"
  const char* losEn;
  const char* deQue;  // "clases", "classes"
  const char* deQueEn;
  const char* noCuadra;  // why a block does not add up
  const char* noCuadraEn;
};

FormaDeBloque<ClaseDeAtractores> formaDeClases() {
  return {leerClase,
          [](const ClaseDeAtractores& a, const ClaseDeAtractores& b) {
            // Period first, then basin: (2, 8) may be followed by (2, 9) or (3, 1), but not by a
            // second (2, 8).
            return std::tie(a.periodo, a.cuenca) < std::tie(b.periodo, b.cuenca);
          },
          [](const FilaDeTabla& f, const std::vector<ClaseDeAtractores>& bloque) {
            std::uint64_t atractores = 0;
            for (const ClaseDeAtractores& c : bloque) {
              atractores += c.atractores;
            }
            return atractores == f.atractores;
          },
          "las clases", "the classes", "clases", "classes",
          " no suman los atractores de su fila", " do not add up to the attractors of their row"};
}

FormaDeBloque<RepresentanteDeAtractores> formaDeRepresentantes() {
  return {leerRepresentante,
          [](const RepresentanteDeAtractores& a, const RepresentanteDeAtractores& b) {
            // The node breaks ties, since different orbits may share period and basin.
            return std::tie(a.periodo, a.cuenca, a.nodo) < std::tie(b.periodo, b.cuenca, b.nodo);
          },
          [](const FilaDeTabla& f, const std::vector<RepresentanteDeAtractores>& bloque) {
            std::uint64_t atractores = 0;
            for (const RepresentanteDeAtractores& r : bloque) {
              // Each representative stands for `orbita` attractors. Orbits of 1, 4 and 4 need a
              // row with 9 attractors and 3 orbits, so a missing line shows in both figures.
              atractores += r.orbita;
            }
            return atractores == f.atractores && bloque.size() == f.orbitas;
          },
          "los representantes", "the representatives", "representantes", "representatives",
          " no suman los atractores ni las órbitas de su fila",
          " do not add up to the attractors and orbits of their row"};
}

// Declared ahead of its definition because leerBloques, just below, already uses it.
std::string lineaRechazada(const std::string& ruta, std::size_t numero, const std::string& motivo);

// The blocks of a draft of blocks: the lines of one key, each block closed
// by "# " and its row, into `*bloques` by job (its row's line and the
// block). A block without its row (the run stopped between the two) is
// dropped. Returns 1, or 0 with `*error` naming the line refused.
template <typename T>
int leerBloques(const std::string& ruta, const std::vector<std::pair<std::size_t, std::string>>& lineas,
                const std::map<std::string, std::size_t>& indices, const FormaDeBloque<T>& forma,
                std::map<std::size_t, std::pair<std::string, std::vector<T>>>* bloques, std::string* error) {
  const std::string los = enIdioma(forma.los, forma.losEn);
  std::string clave;
  std::vector<T> bloque;
  std::size_t inicio = 0;
  for (const auto& [numero, linea] : lineas) {
    // A data line begins with a count, hence with a digit, so the mark cannot be taken for one.
    if (linea.rfind(MARCA, 0) == 0) {
      FilaDeTabla f;
      const std::string fila = linea.substr(2);
      // The closing row must read back exactly, have at least one line before it and carry the key
      // of those lines. A mark with an empty block is therefore refused, not taken as a job
      // without entries.
      if (!leerFila(fila, &f) || bloque.empty() || std::to_string(f.tamano) + "," + f.regla != clave) {
        *error = lineaRechazada(ruta, numero, std::string(enIdioma("no cierra el bloque de ", "it does not close the block of ")) +
                                                  enIdioma(forma.deQue, forma.deQueEn) +
                                                  enIdioma(" de su fila", " of its row"));
        return 0;
      }
      const auto i = indices.find(clave);
      // This and the two refusals after it name `inicio`, the first line of the block, because
      // they concern the block as a whole and not its closing row.
      if (i == indices.end()) {
        *error = lineaRechazada(ruta, inicio, los + enIdioma(" de ", " of ") + clave +
                                                  enIdioma(" no son de esta orden", " are not of this command"));
        return 0;
      }
      if (!forma.cuadra(f, bloque)) {
        *error = lineaRechazada(ruta, inicio, los + enIdioma(" de ", " of ") + clave + enIdioma(forma.noCuadra, forma.noCuadraEn));
        return 0;
      }
      // A second block for one job is refused, so neither silently replaces the other.
      if (bloques->count(i->second) != 0) {
        *error = lineaRechazada(ruta, inicio, los + enIdioma(" de ", " of ") + clave + enIdioma(" ya están antes", " are already before"));
        return 0;
      }
      (*bloques)[i->second] = {fila, bloque};
      // An empty `bloque` is what tells the next line that it opens a new block, so it must be
      // cleared here.
      bloque.clear();
      clave.clear();
      continue;
    }
    std::string suya;
    T c{};
    if (!forma.leer(linea, &suya, &c)) {
      *error = lineaRechazada(ruta, numero, enIdioma("no es una fila entera de ", "not a whole row of ") + los +
                                                enIdioma(" en su forma", " in its form"));
      return 0;
    }
    // The first line sets the key for the block. Later ones must have the same key and follow in
    // strict order; a new key before the mark means the earlier block never got its row, which is
    // accepted only at the end of the draft.
    if (bloque.empty()) {
      clave = suya;
      inicio = numero;
    } else if (suya != clave || !forma.antes(bloque.back(), c)) {
      *error = lineaRechazada(ruta, numero, los + enIdioma(" de ", " of ") + clave +
                                                enIdioma(" se repiten, no van en orden o quedan sin su fila",
                                                         " repeat, are out of order or are left without their row"));
      return 0;
    }
    bloque.push_back(c);
  }
  // Lines still open here are simply not stored. Their job counts as not done, and abrir rewrites
  // the draft without them.
  return 1;
}

// The same text as the first two columns of the CSVs, so a draft's line finds its job by plain
// comparison.
std::string claveDeTrabajo(const TrabajoDeRegla& t) {
  return std::to_string(t.tamano) + "," + nombreDeRegla(t.regla);
}

// The file at `ruta`, read without following a link or waiting on a FIFO,
// only when it is a regular file. Returns 1 (with *existe false when there
// is none), or 0 with `*error` set.
int leerBorrador(const std::string& ruta, std::string* texto, bool* existe, std::string* error) {
  *existe = false;
  const int descriptor = open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    // No draft is a normal start with nothing to recover. Other failures, such as a symbolic link
    // refused by O_NOFOLLOW, are errors.
    if (errno == ENOENT) {
      return 1;
    }
    *error = enIdioma("El borrador ", "The draft ") + ruta +
             enIdioma(" no es un archivo regular que se pueda leer: no se sigue sobre él (sin --continuar se empieza "
                      "de nuevo).",
                      " is not a regular file that can be read: it is not gone on with (without --continuar the run "
                      "starts anew).");
    return 0;
  }
  struct stat estado {};
  // The type is checked on the open descriptor and not on the path, so the file examined is the
  // very one read. O_NONBLOCK lets a FIFO open at once, and it is turned away here.
  bool leido = fstat(descriptor, &estado) == 0 && S_ISREG(estado.st_mode);
  if (leido) {
    texto->resize(static_cast<std::size_t>(estado.st_size));
    // A read shorter than the size from fstat counts as a failure, so a file that shrinks
    // meanwhile is not taken for a whole draft.
    leido = leerCompleto(descriptor, texto->data(), texto->size(), EN_LA_POSICION_ACTUAL) ==
            static_cast<std::int64_t>(texto->size());
  }
  close(descriptor);
  if (!leido) {
    *error = enIdioma("El borrador ", "The draft ") + ruta +
             enIdioma(" no es un archivo regular que se pueda leer: no se sigue sobre él (sin --continuar se empieza "
                      "de nuevo).",
                      " is not a regular file that can be read: it is not gone on with (without --continuar the run "
                      "starts anew).");
    return 0;
  }
  *existe = true;
  return 1;
}

// The complete lines of a draft after its two first ones, checked to be of
// `orden` and to have the header `encabezado`; each with its line number.
int leerLineasDeBorrador(const std::string& ruta, const std::string& orden, const std::string& encabezado,
                         std::vector<std::pair<std::size_t, std::string>>* lineas, bool* existe,
                         std::string* error) {
  std::string texto;
  if (leerBorrador(ruta, &texto, existe, error) != 1) {
    return 0;
  }
  if (!*existe) {
    return 1;
  }
  std::vector<std::string> todas = partir(texto, '\n');
  // A run stopped in the middle of a write can leave half a line: "a\nb" keeps "a" and drops "b".
  // partir returns at least one piece, so this holds for an empty file too, which then fails the
  // next test.
  todas.pop_back();  // after the last newline: empty, or a line cut short
  // The whole command must match, because rows computed under other options could not be mixed
  // with this run's. The draft's own command is quoted in the message only when its first line has
  // the expected start.
  if (todas.empty() || todas[0] != ORDEN + orden) {
    *error = enIdioma("El borrador ", "The draft ") + ruta + enIdioma(" es de otra orden", " is of another command") +
             (todas.empty() || todas[0].rfind(ORDEN, 0) != 0 ? std::string() : " (" + todas[0].substr(2) + ")") +
             enIdioma(": no se sigue sobre él (sin --continuar se empieza de nuevo).",
                      ": it is not gone on with (without --continuar the run starts anew).");
    return 0;
  }
  if (todas.size() < 2 || todas[1] + "\n" != encabezado) {
    *error = ruta + enIdioma(", línea 2: no es el encabezado de la tabla; no se sigue sobre el borrador.",
                             ", line 2: not the table's header; the draft is not gone on with.");
    return 0;
  }
  for (std::size_t i = 2; i < todas.size(); ++i) {
    lineas->emplace_back(i + 1, todas[i]);
  }
  return 1;
}

std::string lineaRechazada(const std::string& ruta, std::size_t numero, const std::string& motivo) {
  return ruta + enIdioma(", línea ", ", line ") + std::to_string(numero) + ": " + motivo +
         enIdioma("; no se sigue sobre el borrador.", "; the draft is not gone on with.");
}

// The path a rename must replace for `destino`: the file its links lead
// to, when there is one, else the path itself.
std::string resolverDestino(const std::string& destino) {
  char resuelta[PATH_MAX];
  // rename would replace a symbolic link itself; resolving it first keeps the link and replaces
  // the file it points to.
  return realpath(destino.c_str(), resuelta) != nullptr ? std::string(resuelta) : destino;
}

// Writes what `escribir` writes to the descriptor (true when all of it was
// written) to a new file made exclusively beside `destino`, with the mode of
// the regular file there (or a new file's), and renames it over `destino`.
// With `abierto`, the stream of the renamed file is left there for
// appending; otherwise the file is closed. Returns 1, or 0 with nothing left
// behind.
int escribirPorPartesYRenombrar(const std::string& destino, const std::function<bool(int)>& escribir,
                                std::FILE** abierto) {
  struct stat anterior {};
  // lstat does not follow links, so a link at `destino` does not count as a regular file and its
  // target's mode is not copied.
  const bool regular = lstat(destino.c_str(), &anterior) == 0 && S_ISREG(anterior.st_mode);
  std::string plantilla;
  const int descriptor = crearTemporalJunto(destino, regular ? &anterior : nullptr, &plantilla);
  if (descriptor < 0) {
    return 0;
  }
  bool bien = escribir(descriptor);
  // A successful fdopen takes over the descriptor, which from then on is closed through the
  // stream. Append mode lets agregar go on after the text just written.
  std::FILE* archivo = bien && abierto != nullptr ? fdopen(descriptor, "a") : nullptr;
  if (archivo == nullptr) {
    // close stands first so that it runs even when the writing failed, and its own failure counts
    // too. The last condition makes a failed fdopen an error when a stream was asked for.
    bien = close(descriptor) == 0 && bien && abierto == nullptr;
  }
  // The rename comes last: until it succeeds, `destino` still has its earlier content, and
  // afterwards it has the complete new one.
  bien = bien && std::rename(plantilla.c_str(), destino.c_str()) == 0;
  if (!bien) {
    // Without a stream the descriptor has been closed above, so just the temporary name is left to
    // remove.
    if (archivo != nullptr) {
      std::fclose(archivo);
    }
    unlink(plantilla.c_str());
    return 0;
  }
  if (abierto != nullptr) {
    *abierto = archivo;
  }
  return 1;
}

// `texto` whole, as escribirPorPartesYRenombrar.
int escribirYRenombrar(const std::string& destino, const std::string& texto, std::FILE** abierto) {
  return escribirPorPartesYRenombrar(
      destino,
      [&](int descriptor) {
        return escribirCompleto(descriptor, texto.data(), texto.size(), EN_LA_POSICION_ACTUAL) == texto.size();
      },
      abierto);
}

// The characters that may stand unquoted in the recorded command. The ranges are ASCII, so a byte
// of an accented letter leads to quoting.
bool seguro(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string(",./:=+-_@%").find(c) != std::string::npos;
}

}  // namespace

std::string rutaDeBorrador(const std::string& destino) { return destino + SUFIJO_DE_BORRADOR; }

std::string componerOrdenDeBorrador(int argc, const char* const* argv) {
  std::string orden;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--continuar") {
      continue;
    }
    if (a == "--hilos") {
      ++i;
      continue;
    }
    // An empty argument is not simple and comes out as '', which keeps its place in the command
    // visible.
    bool simple = !a.empty();
    for (const char c : a) {
      simple = simple && seguro(c);
    }
    std::string texto;
    if (simple) {
      texto = a;
    } else {
      texto = "'";
      for (const char c : a) {
        // A quote cannot be escaped inside single quotes, so the text is closed, an escaped quote
        // added and the text reopened: it's becomes 'it'\''s'.
        if (c == '\'') {
          texto += "'\\''";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char hex[8];
          // A newline turns into the four characters \x0A; written raw, it would split the draft's
          // first line in two. The casts to unsigned char keep bytes from 0x80 up out of this
          // branch where char is signed.
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
          texto += hex;
        } else {
          texto += c;
        }
      }
      texto += "'";
    }
    orden += (orden.empty() ? "" : " ") + texto;
  }
  return orden;
}

int comprobarArchivosDistintos(const OpcionesDeEspacio& o, std::string* error) {
  // A path that is not there yet: its directory resolved, then its name.
  auto canonica = [](const std::string& ruta) {
    char resuelta[PATH_MAX];
    if (realpath(ruta.c_str(), resuelta) != nullptr) {
      return std::string(resuelta);
    }
    const std::size_t barra = ruta.rfind('/');
    // "t.csv" gives ".", "/t.csv" gives "/" and "a/t.csv" gives "a". If the directory cannot be
    // resolved either, the path is compared as it was typed.
    const std::string directorio = barra == std::string::npos ? "." : barra == 0 ? "/" : ruta.substr(0, barra);
    const std::string nombre = barra == std::string::npos ? ruta : ruta.substr(barra + 1);
    return realpath(directorio.c_str(), resuelta) != nullptr ? std::string(resuelta) + "/" + nombre : ruta;
  };
  const std::pair<const char*, const std::string*> archivos[] = {
      {"--csv", &o.archivoCsv}, {"--cuencas-csv", &o.archivoDeCuencas}, {"--atractores-csv", &o.archivoDeAtractores}};
  for (std::size_t i = 0; i < std::size(archivos); ++i) {
    // Starting after `i` compares each pair once and never a file with itself; an empty path is a
    // table not asked for.
    for (std::size_t j = i + 1; j < std::size(archivos); ++j) {
      const std::string& x = *archivos[i].second;
      const std::string& y = *archivos[j].second;
      if (x.empty() || y.empty()) {
        continue;
      }
      struct stat a {};
      struct stat b {};
      // Device and inode catch two hard links to one file, whose resolved paths differ. The
      // comparison of paths covers files that do not exist yet.
      const bool mismo = (stat(x.c_str(), &a) == 0 && stat(y.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
                          a.st_ino == b.st_ino) ||
                         canonica(x) == canonica(y);
      if (mismo) {
        *error = std::string(archivos[i].first) + " " + x + enIdioma(" y ", " and ") + archivos[j].first + " " + y +
                 enIdioma(" son el mismo archivo: cada tabla necesita el suyo.",
                          " are the same file: each table needs its own.");
        return 0;
      }
    }
  }
  return 1;
}

std::string BorradoresDeTabla::encabezado(const Borrador* b) const {
  // The draft is told apart by its address, so `b` must point to one of this object's own three
  // members; a pointer to anything else would be treated as `atractores_`.
  return b == &tabla_     ? escribirEncabezadoCsv()
         : b == &cuencas_ ? escribirEncabezadoDeCuencasCsv()
                          : escribirEncabezadoDeAtractoresCsv();
}

std::string BorradoresDeTabla::lineasDeFila(const Borrador* b, const FilaDeTabla& fila) const {
  return b == &tabla_     ? escribirFilaCsv(fila)
         : b == &cuencas_ ? escribirFilasDeCuencasCsv(fila)
                          : escribirFilasDeAtractoresCsv(fila);
}

std::string BorradoresDeTabla::lineasDeBorrador(const Borrador* b, const FilaDeTabla& fila) const {
  // The marked row goes after the block, so its presence shows that the lines before it were
  // written. The table's draft needs no mark, as each of its lines is already a row.
  return b == &tabla_ ? escribirFilaCsv(fila) : lineasDeFila(b, fila) + MARCA + escribirFilaCsv(fila);
}

// Closes streams left open when the run ends early; the drafts stay on disk for a later
// resumption. terminar sets the pointers to null, so a stream it closed is not closed twice.
BorradoresDeTabla::~BorradoresDeTabla() {
  for (Borrador* b : {&tabla_, &cuencas_, &atractores_}) {
    if (b->archivo != nullptr) {
      std::fclose(b->archivo);
    }
  }
}

// `filas` and `hecho` must already have one entry per job: they are indexed by job here, and
// `hecho` is read even without `continuar`. The drafts are all read and checked before any is
// rewritten, so a refusal leaves them as they were.
int BorradoresDeTabla::abrir(const OpcionesDeEspacio& o, const std::string& orden, bool continuar,
                             const std::vector<TrabajoDeRegla>& trabajos, std::vector<FilaDeTabla>* filas,
                             std::vector<char>* hecho, std::string* error) {
  tabla_.destino = o.archivoCsv;
  cuencas_.destino = o.archivoDeCuencas;
  atractores_.destino = o.archivoDeAtractores;
  for (Borrador* b : {&tabla_, &cuencas_, &atractores_}) {
    struct stat estado {};
    // A terminal or a pipe cannot be replaced by a rename, so it is written in place and gets no
    // draft. A destination that does not exist yet takes the usual way.
    b->enSuLugar = !b->destino.empty() && stat(b->destino.c_str(), &estado) == 0 && !S_ISREG(estado.st_mode);
    if (!b->destino.empty() && !b->enSuLugar) {
      b->borrador = rutaDeBorrador(b->destino);
    }
  }
  std::map<std::string, std::size_t> indices;
  for (std::size_t j = 0; j < trabajos.size(); ++j) {
    indices[claveDeTrabajo(trabajos[j])] = j;
  }

  // The rows of the drafts there: each draft's by key, then those in every
  // draft asked for.
  std::map<std::size_t, std::string> deLaTabla;  // job -> row
  std::map<std::size_t, std::pair<std::string, std::vector<ClaseDeAtractores>>> deLasClases;  // job -> row, classes
  std::map<std::size_t, std::pair<std::string, std::vector<RepresentanteDeAtractores>>> deLosAtractores;
  std::map<std::size_t, std::size_t> lineaDeTabla;
  bool hayTabla = false;
  bool hayClases = false;
  if (continuar) {
    std::vector<std::pair<std::size_t, std::string>> lineas;
    if (!tabla_.borrador.empty()) {
      if (leerLineasDeBorrador(tabla_.borrador, orden, escribirEncabezadoCsv(), &lineas, &hayTabla, error) != 1) {
        return 0;
      }
      for (const auto& [numero, linea] : lineas) {
        FilaDeTabla f;
        if (!leerFila(linea, &f)) {
          *error = lineaRechazada(tabla_.borrador, numero, enIdioma("la fila no es una fila entera de la tabla en su forma", "the row is not a whole row of the table in its form"));
          return 0;
        }
        const auto i = indices.find(std::to_string(f.tamano) + "," + f.regla);
        if (i == indices.end()) {
          *error = lineaRechazada(tabla_.borrador, numero, enIdioma("la fila ", "the row ") + std::to_string(f.tamano) + "," +
                                                               f.regla + enIdioma(" no es de esta orden", " is not of this command"));
          return 0;
        }
        // The line of the first appearance is remembered so that the message can point to both.
        if (lineaDeTabla.count(i->second) != 0) {
          *error = lineaRechazada(tabla_.borrador, numero,
                                  enIdioma("la fila ya está en la línea ", "the row is already on line ") + std::to_string(lineaDeTabla[i->second]));
          return 0;
        }
        lineaDeTabla[i->second] = numero;
        deLaTabla[i->second] = linea;
      }
    }
    // leerLineasDeBorrador appends, so the lines of the previous draft must go first.
    lineas.clear();
    if (!cuencas_.borrador.empty()) {
      if (leerLineasDeBorrador(cuencas_.borrador, orden, escribirEncabezadoDeCuencasCsv(), &lineas, &hayClases,
                               error) != 1) {
        return 0;
      }
      if (leerBloques(cuencas_.borrador, lineas, indices, formaDeClases(), &deLasClases, error) != 1) {
        return 0;
      }
    }
    lineas.clear();
    bool hayAtractores = false;
    if (!atractores_.borrador.empty()) {
      if (leerLineasDeBorrador(atractores_.borrador, orden, escribirEncabezadoDeAtractoresCsv(), &lineas,
                               &hayAtractores, error) != 1 ||
          leerBloques(atractores_.borrador, lineas, indices, formaDeRepresentantes(), &deLosAtractores, error) != 1) {
        return 0;
      }
    }
    // A job is done when each draft asked for holds it, alike.
    for (std::size_t j = 0; j < trabajos.size(); ++j) {
      const bool enTabla = deLaTabla.count(j) != 0;
      const bool enClases = deLasClases.count(j) != 0;
      const bool enAtractores = deLosAtractores.count(j) != 0;
      // One draft without the job is enough to run it again, as when a run stopped after writing
      // the classes but before the table. The last condition covers the case of no draft at all,
      // where nothing can be recovered.
      if ((!tabla_.borrador.empty() && !enTabla) || (!cuencas_.borrador.empty() && !enClases) ||
          (!atractores_.borrador.empty() && !enAtractores) || (!enTabla && !enClases && !enAtractores)) {
        continue;
      }
      // The row to compare against comes from the first draft that holds the job: table, then
      // classes, then representatives.
      const std::string& linea = enTabla ? deLaTabla[j] : enClases ? deLasClases[j].first : deLosAtractores[j].first;
      for (const auto& [esta, suya, ruta] :
           {std::tuple{enClases, enClases ? &deLasClases[j].first : nullptr, &cuencas_.borrador},
            std::tuple{enAtractores, enAtractores ? &deLosAtractores[j].first : nullptr, &atractores_.borrador}}) {
        // The whole text is compared, seconds included, so blocks and rows left by different runs
        // of one job are not joined unless their rows agree in full.
        if (esta && *suya != linea) {
          *error = enTabla ? lineaRechazada(tabla_.borrador, lineaDeTabla[j],
                                            enIdioma("la fila no es la de su bloque en ", "the row is not that of its block in ") + *ruta)
                           : *ruta + enIdioma(": la fila de ", ": the row of ") + claveDeTrabajo(trabajos[j]) +
                                 enIdioma(" no es la de su bloque en ", " is not that of its block in ") +
                                 cuencas_.borrador + enIdioma("; no se sigue sobre el borrador.", "; the draft is not gone on with.");
          return 0;
        }
      }
      FilaDeTabla f;
      // The result is not tested because this same line was already accepted when its draft was
      // read.
      leerFila(linea, &f);
      if (enClases) {
        f.clases = deLasClases[j].second;
      }
      if (enAtractores) {
        f.representantes = deLosAtractores[j].second;
      }
      (*filas)[j] = std::move(f);
      (*hecho)[j] = 1;
    }
  }

  // The drafts afresh: the two first lines and the rows kept, each renamed
  // over its draft's name (which is never opened, whatever it is). A fresh
  // run that cannot make them all leaves none of its own behind.
  std::vector<std::string> hechos;
  const auto fallar = [&](const std::string& linea) {
    *error = linea;
    // In a resumed run the drafts already made hold the rows recovered from the old ones, so they
    // are kept.
    for (const std::string& ruta : continuar ? std::vector<std::string>() : hechos) {
      unlink(ruta.c_str());
    }
    return 0;
  };
  for (Borrador* b : {&tabla_, &cuencas_, &atractores_}) {
    if (b->destino.empty()) {
      continue;
    }
    if (b->enSuLugar) {
      struct stat estado {};
      // Opened now so that a destination that cannot be written is found before the computation
      // starts; header and rows go out in terminar.
      const int descriptor = abrirSinEsperar(b->destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC, &estado);
      b->archivo = descriptor >= 0 ? fdopen(descriptor, "w") : nullptr;
      if (b->archivo == nullptr) {
        // When fdopen fails the descriptor still belongs to this function and has to be closed
        // here.
        if (descriptor >= 0) {
          close(descriptor);
        }
        return fallar(enIdioma("No se pudo crear el archivo CSV ", "Could not create the CSV file ") + b->destino + ".");
      }
      continue;
    }
    std::string texto = ORDEN + orden + "\n";
    texto += encabezado(b);
    for (std::size_t j = 0; j < trabajos.size(); ++j) {
      // The kept rows come out in job order whatever order the old draft had, and lines of
      // unfinished blocks disappear in the same step.
      if ((*hecho)[j] != 0) {
        texto += lineasDeBorrador(b, (*filas)[j]);
      }
    }
    // On success the stream stays open on the renamed file, ready for agregar.
    if (escribirYRenombrar(b->borrador, texto, &b->archivo) != 1) {
      return fallar(enIdioma("No se pudo crear el archivo CSV ", "Could not create the CSV file ") + b->destino + ".");
    }
    // Noted only after success, so a failure does not delete an older draft that was not replaced.
    hechos.push_back(b->borrador);
  }
  return 1;
}

int BorradoresDeTabla::agregar(const FilaDeTabla& fila, std::string* error) {
  // The table goes last: a stop between two writes leaves the job missing from the table's draft,
  // if there is one, and it is run again.
  for (Borrador* b : {&cuencas_, &atractores_, &tabla_}) {
    if (b->destino.empty() || b->enSuLugar || !b->escrito) {
      continue;
    }
    const std::string texto = lineasDeBorrador(b, fila);
    // Flushing after each row hands it to the system, so it outlives the process if that is
    // stopped. `escrito` remembers a failure, and terminar then refuses to replace that CSV.
    b->escrito = std::fputs(texto.c_str(), b->archivo) >= 0 && std::fflush(b->archivo) == 0;
    if (!b->escrito) {
      *error = enIdioma("No se pudo escribir entero el archivo CSV ", "Could not write the whole of the CSV file ") + b->destino + ".";
      return 0;
    }
  }
  return 1;
}

// Writes from `filas` and not from the drafts, whose rows are in order of completion and whose
// blocks carry marks. A failure in one file does not keep the others from being tried.
int BorradoresDeTabla::terminar(const std::vector<FilaDeTabla>& filas, std::string* error) {
  int resultado = 1;
  for (Borrador* b : {&tabla_, &cuencas_, &atractores_}) {
    if (b->destino.empty()) {
      continue;
    }
    // The rows go out a piece at a time: the classes of 262,144 rules of the
    // 5 x 5 torus are some 700 MB of text.
    const auto escribir = [&](int descriptor) {
      std::string texto = encabezado(b);
      // The extra turn at `filas.size()` writes what is left; with no rows it writes the header
      // alone. The size is tested before a row is added, so a piece can pass 1,048,576 bytes by
      // the lines of one row.
      for (std::size_t j = 0; j <= filas.size(); ++j) {
        if (j == filas.size() || texto.size() >= (std::size_t{1} << 20)) {
          if (escribirCompleto(descriptor, texto.data(), texto.size(), EN_LA_POSICION_ACTUAL) != texto.size()) {
            return false;
          }
          texto.clear();
        }
        if (j < filas.size()) {
          texto += lineasDeFila(b, filas[j]);
        }
      }
      return true;
    };
    bool escrito = false;
    if (b->enSuLugar) {
      // The writing goes past the stream straight to its descriptor, so whatever the stream holds
      // is flushed first.
      escrito = std::fflush(b->archivo) == 0 && escribir(fileno(b->archivo));
      // fclose stands first so that it runs even after a failed write.
      escrito = std::fclose(b->archivo) == 0 && escrito;
    } else {
      // A draft that failed earlier, or fails on closing, stops the replacement of its CSV.
      escrito = b->escrito && std::fclose(b->archivo) == 0 &&
                escribirPorPartesYRenombrar(resolverDestino(b->destino), escribir, nullptr) == 1;
      if (escrito) {
        // The draft goes only once the CSV is in place; after a failure it stays, and its rows can
        // still be resumed from.
        unlink(b->borrador.c_str());
      }
    }
    b->archivo = nullptr;
    // The message kept is that of the first file that failed.
    if (!escrito && resultado == 1) {
      *error = enIdioma("No se pudo escribir entero el archivo CSV ", "Could not write the whole of the CSV file ") + b->destino + ".";
      resultado = 0;
    }
  }
  return resultado;
}

}  // namespace atractores::espacio
