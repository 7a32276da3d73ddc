# Check and report of one rule directory, timed phase by phase.
if(TARGET resumenAtractores)
  add_executable(fasesResumen ${CMAKE_CURRENT_SOURCE_DIR}/resumen.cpp)
  target_link_libraries(fasesResumen PRIVATE resumenAtractores diagramaECA)
endif()
