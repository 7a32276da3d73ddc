#include "nucleo/parada.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "nucleo/censoAnular.h"
#include "nucleo/censoToroidal.h"
#include "nucleo/reglaTotalistica.h"

namespace atractores {
namespace {

// Both censuses, on one thread and several, with the stop request of the
// calling thread: made before the call, the census stops with the line and
// no figures; not made (or another thread's), it gives the figures of a
// census without any request.
TEST(Parada, LosCensosSeDetienenSoloConLaSolicitudDeSuHilo) {
  const auto anillo = [](std::uint32_t hilos, CensoDeRegla* c, std::string* e) {
    return censarReglaElemental(30, 18, hilos, c, e);
  };
  const auto toro = [](std::uint32_t hilos, CensoDeRegla* c, std::string* e) {
    return censarReglaTotalistica(REGLA_LIFE, 4, hilos, c, e);
  };
  for (const auto& censar : {+anillo, +toro}) {
    for (const std::uint32_t hilos : {1U, 4U}) {
      CensoDeRegla libre;
      std::string error;
      ASSERT_EQ(censar(hilos, &libre, &error), 1) << error;

      SolicitudDeParada pedida;
      pedida.pedida = true;
      {
        EnSolicitudDeParada en(&pedida);
        CensoDeRegla censo;
        EXPECT_EQ(censar(hilos, &censo, &error), 0);
        EXPECT_EQ(error, MOTIVO_DE_PARADA);
      }
      EXPECT_EQ(solicitudDeParadaDelHilo(), nullptr);

      // Another thread's request does not reach this one.
      CensoDeRegla censo;
      std::thread otro([&] {
        EnSolicitudDeParada en(&pedida);
        EXPECT_EQ(solicitudDeParadaDelHilo(), &pedida);
      });
      otro.join();
      ASSERT_EQ(censar(hilos, &censo, &error), 1) << error;
      EXPECT_EQ(censo.atractores, libre.atractores);
      EXPECT_EQ(censo.clases.size(), libre.clases.size());
    }
  }
}

// A request made while the threads share the searches: the census either
// ends before it with its figures or stops with the line, its threads
// joined and its blocks freed (the sanitizers' build sees any left).
TEST(Parada, UnaSolicitudDuranteElCensoLoDetieneSinDejarNada) {
  for (const int espera : {0, 2, 20}) {
    SolicitudDeParada solicitud;
    EnSolicitudDeParada en(&solicitud);
    std::thread pide([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(espera));
      solicitud.pedida = true;
    });
    CensoDeRegla censo;
    std::string error;
    const int resultado = censarReglaElemental(110, 24, 4, &censo, &error);
    pide.join();
    if (resultado == 0) {
      EXPECT_EQ(error, MOTIVO_DE_PARADA);
    } else {
      EXPECT_EQ(resultado, 1);
      EXPECT_GT(censo.atractores, 0U);
    }
  }
}

}  // namespace
}  // namespace atractores
