# Per-phase timings of the disk ECA pipeline and a side-by-side run of the
# two ECA programs.
add_executable(fasesDisco ${CMAKE_CURRENT_LIST_DIR}/fasesDisco.cpp)
target_link_libraries(fasesDisco PRIVATE diagramaDisco)
target_compile_definitions(fasesDisco PRIVATE RUTA_DE_ATRACTORES_ECA="$<TARGET_FILE:atractoresECA>"
                                              RUTA_DE_ATRACTORES_EN_DISCO="$<TARGET_FILE:atractoresECAEnDisco>")
add_dependencies(fasesDisco atractoresECA atractoresECAEnDisco)
