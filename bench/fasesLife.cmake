add_executable(fasesLife ${CMAKE_CURRENT_LIST_DIR}/fasesLife.cpp)
target_link_libraries(fasesLife PRIVATE diagramaLife)
