# The installation as a user makes it: `cmake --install` into a scratch
# prefix, every program there and nothing else, the installed
# atractoresECA 3 printing and writing, byte for byte, what the build tree's
# one does, and the installed resumenDeAtractores reading what it wrote. When
# the Python module is built (PYTHON, its interpreter), the package
# atractores is installed too, and the installed package, imported by that
# interpreter, gives rule 110 at n = 20 as the installed programs do
# (instalacionDePython.py).
#
#   cmake -DCONSTRUCCION=<build dir> -DTEMPORAL=<scratch dir> -DDIRECTORIO_DE_PROGRAMAS=bin
#         -DPROGRAMAS=a,b,c -DATRACTORES_ECA=<build tree program> [-DPYTHON=<interpreter>] -P instalacion.cmake
cmake_minimum_required(VERSION 3.25)

function(fallar mensaje)
  message(FATAL_ERROR "${mensaje}")
endfunction()

set(prefijo ${TEMPORAL}/prefijo)
file(REMOVE_RECURSE ${TEMPORAL})
file(MAKE_DIRECTORY ${TEMPORAL}/instalado ${TEMPORAL}/construido)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${CONSTRUCCION} --prefix ${prefijo}
                RESULT_VARIABLE estado OUTPUT_VARIABLE salida ERROR_VARIABLE salida)
if(NOT estado EQUAL 0)
  fallar("cmake --install failed (${estado}):\n${salida}")
endif()

string(REPLACE "," ";" programas "${PROGRAMAS}")
file(GLOB instalados RELATIVE ${prefijo}/${DIRECTORIO_DE_PROGRAMAS} ${prefijo}/${DIRECTORIO_DE_PROGRAMAS}/*)
list(SORT instalados)
set(esperados ${programas})
list(SORT esperados)
if(NOT instalados STREQUAL esperados)
  fallar("installed in ${prefijo}/${DIRECTORIO_DE_PROGRAMAS}: '${instalados}', expected '${esperados}'")
endif()
file(GLOB_RECURSE todo RELATIVE ${prefijo} ${prefijo}/*)
if(PYTHON)
  # The package: its Python files and the module, in one directory.
  list(FILTER todo EXCLUDE REGEX "/atractores/(__init__|distribuido|graficas|_construccion)\\.py$|/atractores/_nucleo\\..*\\.so$")
  file(GLOB_RECURSE paquete ${prefijo}/*.py)
  list(FILTER paquete INCLUDE REGEX "/atractores/__init__\\.py$")
  list(LENGTH paquete cuantosPaquetes)
  if(NOT cuantosPaquetes EQUAL 1)
    fallar("expected one package atractores under ${prefijo}, found '${paquete}'")
  endif()
  get_filename_component(directorioDelPaquete ${paquete} DIRECTORY)
  get_filename_component(rutaDePython ${directorioDelPaquete} DIRECTORY)
  file(MAKE_DIRECTORY ${TEMPORAL}/python)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${rutaDePython} PYTHONDONTWRITEBYTECODE=1
                          ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/instalacionDePython.py ${prefijo}/${DIRECTORIO_DE_PROGRAMAS}
                  WORKING_DIRECTORY ${TEMPORAL}/python RESULT_VARIABLE estado OUTPUT_VARIABLE salida ERROR_VARIABLE salida)
  if(NOT estado EQUAL 0)
    fallar("the installed package atractores, from ${rutaDePython}, failed (${estado}):\n${salida}")
  endif()
endif()
list(LENGTH todo cuantos)
list(LENGTH programas cuantosProgramas)
if(NOT cuantos EQUAL cuantosProgramas)
  fallar("the prefix holds more than the programs: ${todo}")
endif()
# The installed program, run from another directory, against the build's.
execute_process(COMMAND ${prefijo}/${DIRECTORIO_DE_PROGRAMAS}/atractoresECA 3 WORKING_DIRECTORY ${TEMPORAL}/instalado
                RESULT_VARIABLE estadoInstalado OUTPUT_VARIABLE salidaInstalada)
execute_process(COMMAND ${ATRACTORES_ECA} 3 WORKING_DIRECTORY ${TEMPORAL}/construido
                RESULT_VARIABLE estadoConstruido OUTPUT_VARIABLE salidaConstruida)
if(NOT estadoInstalado EQUAL 0 OR NOT estadoConstruido EQUAL 0)
  fallar("atractoresECA 3 ended with ${estadoInstalado} installed, ${estadoConstruido} in the build tree")
endif()
if(NOT salidaInstalada STREQUAL salidaConstruida)
  fallar("the installed atractoresECA 3 printed:\n${salidaInstalada}\nthe build tree's:\n${salidaConstruida}")
endif()
file(GLOB_RECURSE archivos RELATIVE ${TEMPORAL}/construido ${TEMPORAL}/construido/resultados/*)
list(LENGTH archivos cuantosArchivos)
if(NOT cuantosArchivos EQUAL 40)
  fallar("atractoresECA 3 wrote ${cuantosArchivos} files, not 4 for each of 10 rules")
endif()
foreach(archivo IN LISTS archivos)
  file(SHA256 ${TEMPORAL}/construido/${archivo} construido)
  if(NOT EXISTS ${TEMPORAL}/instalado/${archivo})
    fallar("the installed program did not write ${archivo}")
  endif()
  file(SHA256 ${TEMPORAL}/instalado/${archivo} instalado)
  if(NOT instalado STREQUAL construido)
    fallar("${archivo} differs between the installed program and the build tree's")
  endif()
endforeach()

# The installed report reads what the installed program wrote.
execute_process(COMMAND ${prefijo}/${DIRECTORIO_DE_PROGRAMAS}/resumenDeAtractores resultados/n3/r110 --totales
                WORKING_DIRECTORY ${TEMPORAL}/instalado RESULT_VARIABLE estado OUTPUT_VARIABLE salida)
if(NOT estado EQUAL 0 OR NOT salida MATCHES "\nAtractores: [0-9]+\n")
  fallar("the installed resumenDeAtractores ended with ${estado}:\n${salida}")
endif()
file(REMOVE_RECURSE ${TEMPORAL})
message(STATUS "installed ${programas} into ${prefijo} and ran them")
