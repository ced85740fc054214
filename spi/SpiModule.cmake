# tessard_add_spi(TARGET OUTPUT_NAME OUTPUT_DIR SOURCES...): an image plug-in library OUTPUT_NAME.spi
# in OUTPUT_DIR that exports only the interface's functions.
function(tessard_add_spi target output_name output_dir)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${output_name} SUFFIX ".spi"
    LIBRARY_OUTPUT_DIRECTORY ${output_dir}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE tessard_spi_interface)
  # GCC makes some inline statics "unique" symbols, which keep a library in memory after it is
  # unloaded; the host unloads every plug-in after each picture.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
endfunction()
