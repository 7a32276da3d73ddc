# One ECA rule timed on its own, for the side-by-side runs with BoolNet
# (bench/ejecutar.sh). Built with the project, never run by the tests.
add_executable(reglaECA ${CMAKE_CURRENT_LIST_DIR}/reglaECA.cpp)
target_link_libraries(reglaECA PRIVATE diagramaECA)
