# agregarPruebas(EJECUTABLE
#                FUENTES <test sources>...
#                [BIBLIOTECAS <targets>...]   linked beside pruebas and GTest::gtest_main
#                [PROGRAMA <suites>...]       suites that run a built program
#                [LENTAS <Suite.Test>...]     tests that take seconds, of either kind
#                [TIEMPO <seconds>]           each test's timeout, 600 by default
#                [ENTORNO <VAR=value>...])    the tests' environment
#
# One test executable of a folder, its tests discovered by GoogleTest and
# labelled: `lento` for LENTAS, `programa` for the other tests of the
# PROGRAMA suites, `unidad` for every other one. `ctest -L unidad` runs the
# quick subset; `ctest -LE lento` all but the slow tests.
function(agregarPruebas ejecutable)
  cmake_parse_arguments(PARSE_ARGV 1 A "" "TIEMPO" "FUENTES;BIBLIOTECAS;PROGRAMA;LENTAS;ENTORNO")
  if(NOT A_TIEMPO)
    set(A_TIEMPO 600)
  endif()
  add_executable(${ejecutable} ${A_FUENTES})
  target_link_libraries(${ejecutable} PRIVATE ${A_BIBLIOTECAS} pruebas GTest::gtest_main)

  # GoogleTest filters: "A.*:B.x" runs those, "-A.*:B.x" all but those,
  # "A.*-B.x" the first without the second.
  set(suites "")
  foreach(suite IN LISTS A_PROGRAMA)
    list(APPEND suites "${suite}.*")
  endforeach()
  string(JOIN ":" lentas ${A_LENTAS})
  string(JOIN ":" deProgramas ${suites})
  string(JOIN ":" apartadas ${suites} ${A_LENTAS})
  set(propiedades TIMEOUT ${A_TIEMPO})
  if(A_ENTORNO)
    list(APPEND propiedades ENVIRONMENT "${A_ENTORNO}")
  endif()
  set(filtros "-${apartadas}")
  set(etiquetas unidad)
  if(deProgramas)
    list(APPEND filtros "${deProgramas}-${lentas}")
    list(APPEND etiquetas programa)
  endif()
  if(lentas)
    list(APPEND filtros "${lentas}")
    list(APPEND etiquetas lento)
  endif()
  foreach(filtro etiqueta IN ZIP_LISTS filtros etiquetas)
    gtest_discover_tests(${ejecutable} DISCOVERY_TIMEOUT 30 TEST_FILTER "${filtro}"
                         PROPERTIES ${propiedades} LABELS ${etiqueta})
  endforeach()
endfunction()
