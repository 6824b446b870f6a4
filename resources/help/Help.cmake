# The compiled help files mvt_de.chm and mvt_en.chm, built from the sources
# beside this file with chmcmd (Debian package fp-utils). The files land in
# ${MVT_HELP_DIR}; the target mvt_help builds them.
find_program(MVT_CHMCMD chmcmd REQUIRED)
set(MVT_HELP_DIR ${CMAKE_BINARY_DIR}/help CACHE INTERNAL "Compiled help files")
set(_help_outputs)
foreach(lang de en)
  set(_src ${PROJECT_SOURCE_DIR}/resources/help/${lang})
  set(_work ${CMAKE_BINARY_DIR}/help-src/${lang})
  file(GLOB _inputs CONFIGURE_DEPENDS ${_src}/*)
  # chmcmd writes next to its project file, so it works on a copy.
  add_custom_command(OUTPUT ${MVT_HELP_DIR}/mvt_${lang}.chm
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_work}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${_src} ${_work}
    COMMAND ${CMAKE_COMMAND} -E chdir ${_work} ${MVT_CHMCMD} --no-html-scan --verbosity 0 mvt_${lang}.hhp
    COMMAND ${CMAKE_COMMAND} -E copy ${_work}/mvt_${lang}.chm ${MVT_HELP_DIR}/mvt_${lang}.chm
    DEPENDS ${_inputs}
    COMMENT "Compiling help file mvt_${lang}.chm"
    VERBATIM)
  list(APPEND _help_outputs ${MVT_HELP_DIR}/mvt_${lang}.chm)
endforeach()
add_custom_target(mvt_help ALL DEPENDS ${_help_outputs})
