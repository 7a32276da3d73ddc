#include "resumenDeAtractores/dibujo.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef ATRACTORES_CON_GRAPHVIZ
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#endif

#include "libAtractores/utilidades.h"

namespace atractores::resumen {

namespace {

// Colours: the cycle filled, the garden-of-Eden leaves pale, the rest white.
constexpr const char* COLOR_DE_CICLO = "#e66101";
constexpr const char* COLOR_DE_JARDIN = "#d9d9d9";
constexpr const char* COLOR_DE_ARBOL = "#ffffff";

void agregarCuenca(std::string* texto, const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t i,
                   bool conNumeros) {
  *texto += "  subgraph cluster_";
  *texto += std::to_string(i);
  *texto += " {\n    label=\"atractor ";
  *texto += std::to_string(i);
  *texto += ": periodo ";
  *texto += std::to_string(r->longitudesDeAtractores[i]);
  *texto += ", cuenca de ";
  *texto += std::to_string(s->tamanosDeCuencas[i]);
  *texto += " nodos\";\n";
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    if (r->cuencas[k] != i) {
      continue;
    }
    char* celdas = deEnteroACadenaBinariaConRelleno(k, r->numeroDeCeldas);
    const char* color = r->niveles[k] == 0 ? COLOR_DE_CICLO : s->gradosDeEntrada[k] == 0 ? COLOR_DE_JARDIN
                                                                                            : COLOR_DE_ARBOL;
    *texto += "    n";
    *texto += std::to_string(k);
    *texto += " [fillcolor=\"";
    *texto += color;
    *texto += "\", tooltip=\"";
    *texto += std::to_string(k);
    *texto += ' ';
    *texto += celdas;
    *texto += "\", label=\"";
    if (conNumeros) {
      *texto += std::to_string(k);
    }
    *texto += "\"];\n";
    std::free(celdas);
  }
  // Edges of the basin, the cycle's drawn heavier and shorter so that it closes into a ring.
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    if (r->cuencas[k] != i) {
      continue;
    }
    *texto += "    n";
    *texto += std::to_string(k);
    *texto += " -> n";
    *texto += std::to_string(r->idDeNodosSiguientes[k]);
    *texto += r->niveles[k] == 0 ? " [color=\"#b2182b\", penwidth=1.6, len=0.3];\n" : ";\n";
  }
  *texto += "  }\n";
}

}  // namespace

std::uint64_t nodosEnDibujo(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca) {
  return cuenca == TODAS_LAS_CUENCAS ? r->numeroDeNodos : s->tamanosDeCuencas[cuenca];
}

std::string textoDot(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca) {
  const bool conNumeros = nodosEnDibujo(r, s, cuenca) <= NODOS_MAXIMOS_CON_NUMERO;
  std::string texto = "digraph cuencas {\n  graph [layout=";
  texto += MOTOR_DE_DIBUJO;
  texto += ", fontname=\"Helvetica\", fontsize=11, labelloc=t, outputorder=edgesfirst, K=0.35];\n";
  texto += conNumeros ? "  node [shape=circle, style=filled, fixedsize=true, width=0.32, fontsize=8, "
                        "fontname=\"Helvetica\", color=\"#404040\"];\n"
                      : "  node [shape=circle, style=filled, fixedsize=true, width=0.08, color=\"#404040\"];\n";
  texto += "  edge [arrowsize=0.4, color=\"#606060\"];\n";
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    if (cuenca == TODAS_LAS_CUENCAS || cuenca == i) {
      agregarCuenca(&texto, r, s, i, conNumeros);
    }
  }
  texto += "}\n";
  return texto;
}

int escribirDot(const char* ruta, const std::string& texto) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> archivo(std::fopen(ruta, "w"), std::fclose);
  if (!archivo || std::fwrite(texto.data(), 1, texto.size(), archivo.get()) != texto.size() ||
      std::fclose(archivo.release()) != 0) {
    std::printf("No se pudo escribir el archivo %s.\n", ruta);
    return 0;
  }
  std::printf("Grafo escrito en %s.\n", ruta);
  return 1;
}

#ifdef ATRACTORES_CON_GRAPHVIZ
int escribirSvg(const char* ruta, const std::string& texto) {
  std::unique_ptr<GVC_t, int (*)(GVC_t*)> contexto(gvContext(), gvFreeContext);
  std::unique_ptr<Agraph_t, int (*)(Agraph_t*)> grafo(agmemread(texto.c_str()), agclose);
  if (!contexto || !grafo || gvLayout(contexto.get(), grafo.get(), MOTOR_DE_DIBUJO) != 0) {
    std::printf("Graphviz no pudo disponer el grafo.\n");
    return 0;
  }
  const int estado = gvRenderFilename(contexto.get(), grafo.get(), "svg", ruta);
  gvFreeLayout(contexto.get(), grafo.get());
  if (estado != 0) {
    std::printf("No se pudo escribir el archivo %s.\n", ruta);
    return 0;
  }
  std::printf("Dibujo escrito en %s.\n", ruta);
  return 1;
}
#else
int escribirSvg(const char* ruta, const std::string& texto) {
  (void)ruta;
  (void)texto;
  std::printf("Este programa se compiló sin Graphviz: --svg no está disponible; use --dot.\n");
  return 0;
}
#endif

}  // namespace atractores::resumen
