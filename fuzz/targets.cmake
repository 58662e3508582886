# The fuzz targets: fuzz/<name>_fuzz.cpp each, with the libraries each links.
# Read by fuzz/CMakeLists.txt (the libFuzzer programs) and tests/fuzz (the
# replay test that runs the checked-in inputs through the same sources).
set(YXO_FUZZ_TARGETS
  formula
  json
  workbook_json
  typed_input
  numfmt
  clipboard_text
  clipboard_html
  query
  filterxml
  regex
  cli_script
  cfb
  crypto
  vba
  xml
  zip
  xlsx
  xls
  csv
  mcp
  xlsb
  ods
  image
  control
  vba_review
  local_query
  chart
  solver_model
  theme
  styles
  scenario_store
  pdf_reader
  pdf_font
  print_schema
  file_chooser
  file_uri
)
set(YXO_FUZZ_LIBS_formula yxo_formula)
set(YXO_FUZZ_LIBS_json yxo_core)
set(YXO_FUZZ_LIBS_workbook_json yxo_model)
set(YXO_FUZZ_LIBS_typed_input yxo_numfmt yxo_core)
set(YXO_FUZZ_LIBS_numfmt yxo_numfmt)
set(YXO_FUZZ_LIBS_clipboard_text yxo_io yxo_engine)
set(YXO_FUZZ_LIBS_clipboard_html yxo_io yxo_engine)
set(YXO_FUZZ_LIBS_query yxo_functions)
set(YXO_FUZZ_LIBS_filterxml yxo_functions)
set(YXO_FUZZ_LIBS_regex yxo_functions)
set(YXO_FUZZ_LIBS_cli_script yxo_cli)
set(YXO_FUZZ_LIBS_cfb yxo_package)
set(YXO_FUZZ_LIBS_crypto yxo_io)
set(YXO_FUZZ_LIBS_vba yxo_package)
set(YXO_FUZZ_LIBS_xml yxo_package)
set(YXO_FUZZ_LIBS_zip yxo_package)
set(YXO_FUZZ_LIBS_xlsx yxo_io)
set(YXO_FUZZ_LIBS_xls yxo_io)
set(YXO_FUZZ_LIBS_csv yxo_io)
set(YXO_FUZZ_LIBS_mcp yxo_mcp)
set(YXO_FUZZ_LIBS_xlsb yxo_io)
set(YXO_FUZZ_LIBS_ods yxo_io)
set(YXO_FUZZ_LIBS_image yxo_io)
set(YXO_FUZZ_LIBS_control yxo_core)
set(YXO_FUZZ_LIBS_vba_review yxo_engine)
set(YXO_FUZZ_LIBS_local_query yxo_model)
set(YXO_FUZZ_LIBS_chart yxo_chart)
set(YXO_FUZZ_LIBS_solver_model yxo_engine)
set(YXO_FUZZ_LIBS_theme yxo_package)
set(YXO_FUZZ_LIBS_styles yxo_io)
set(YXO_FUZZ_LIBS_scenario_store yxo_engine)
set(YXO_FUZZ_LIBS_pdf_reader yxo_pdf)
set(YXO_FUZZ_LIBS_pdf_font yxo_pdf)
set(YXO_FUZZ_LIBS_print_schema yxo_print)
set(YXO_FUZZ_LIBS_file_chooser yxo_core)
set(YXO_FUZZ_LIBS_file_uri yxo_platform)
# Sources a target compiles itself instead of linking their library: the
# control channel's protocol and the file chooser's path rules need only the
# core library, not the whole desktop interface around them.
set(YXO_FUZZ_SOURCES_control ${PROJECT_SOURCE_DIR}/src/gui/control/control_protocol.cpp)
set(YXO_FUZZ_SOURCES_file_chooser ${PROJECT_SOURCE_DIR}/src/gui/dialogs/file_chooser/file_chooser_paths.cpp)
