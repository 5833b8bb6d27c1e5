# Excel import: workbook readers, the rows of both layouts, loading and "ksr import".
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(LIBZIP_TESTS REQUIRED IMPORTED_TARGET libzip)
ksr_gtest(excel_import_tests ksr_cli
  ${CMAKE_CURRENT_LIST_DIR}/import_reader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_rows_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_load_test.cpp
)
target_link_libraries(excel_import_tests PRIVATE PkgConfig::XLSXWRITER PkgConfig::LIBZIP_TESTS)
target_compile_definitions(excel_import_tests PRIVATE KSR_DATA_DIR="${CMAKE_BINARY_DIR}" KSR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(excel_import_tests reference_data)
