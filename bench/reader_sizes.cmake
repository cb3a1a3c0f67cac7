# reader_sizes prints the sizes the program's reader reads in, from
# src/read/read_plan.hpp: the benchmark places its inputs' tokens by them,
# and tests/bench checks the places against them. Both the bench presets
# and the tests build it, from here.
if(NOT TARGET reader_sizes)
  add_executable(reader_sizes ${CMAKE_CURRENT_LIST_DIR}/reader_sizes.cpp)
  target_link_libraries(reader_sizes PRIVATE digitsum::core digitsum::warnings)
  set_target_properties(reader_sizes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endif()
