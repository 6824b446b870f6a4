# The programs' icons and the motif of the setup's side picture, drawn at build time
# from the motifs in resources/icons/ (cmake/MakeIcon.cmake): a motif is
# changed in one place and every size and every program follows. The
# resource scripts name them as "resources/icons/<motif>.ico" and
# "resources/bitmaps/setup_side_motif.bgra", found through MVT_GENERATED_DIR.
find_program(MVT_CONVERT convert REQUIRED)
find_program(MVT_HOST_CXX NAMES c++ g++ REQUIRED)
set(MVT_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(MVT_ICON_DIR ${MVT_GENERATED_DIR}/resources/icons)
set(_script ${PROJECT_SOURCE_DIR}/cmake/MakeIcon.cmake)

# The tool that joins the sizes into an .ico, built for the build machine.
set(_pack ${CMAKE_BINARY_DIR}/tools/icopack)
add_custom_command(OUTPUT ${_pack}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools
  COMMAND ${MVT_HOST_CXX} -std=c++17 -O2 -o ${_pack} ${PROJECT_SOURCE_DIR}/cmake/IcoPack.cpp
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/IcoPack.cpp
  COMMENT "Host tool icopack"
  VERBATIM)

# Every icon in the sizes Windows shows, 256 pixels included; the caption's
# and the list's sizes with an outline.
file(GLOB _motifs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/icons/*.mvg)
set(_pictures)
foreach(m ${_motifs})
  get_filename_component(_name ${m} NAME_WE)
  add_custom_command(OUTPUT ${MVT_ICON_DIR}/${_name}.ico
    COMMAND ${CMAKE_COMMAND} -DCONVERT=${MVT_CONVERT} -DPACK=${_pack} -DMOTIF=${m}
      -DOUT=${MVT_ICON_DIR}/${_name}.ico -DSIZES=16,24,32,48,256 -DOUTLINE=24 -P ${_script}
    DEPENDS ${m} ${_script} ${_pack}
    COMMENT "Icon ${_name}"
    VERBATIM)
  list(APPEND _pictures ${MVT_ICON_DIR}/${_name}.ico)
endforeach()

# The motif of the setup's side picture, as raw pixels: setup draws the
# picture at its slot's size at run time, at whatever DPI, and scales the
# motif down by area from these.
set(MVT_SETUP_SIDE_MOTIF ${MVT_GENERATED_DIR}/resources/bitmaps/setup_side_motif.bgra)
add_custom_command(OUTPUT ${MVT_SETUP_SIDE_MOTIF}
  COMMAND ${CMAKE_COMMAND} -DCONVERT=${MVT_CONVERT} -DMOTIF=${PROJECT_SOURCE_DIR}/resources/icons/mvt.mvg
    -DOUT=${MVT_SETUP_SIDE_MOTIF} -DRAW=128 -P ${_script}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/icons/mvt.mvg ${_script}
  COMMENT "Setup's side motif"
  VERBATIM)
list(APPEND _pictures ${MVT_SETUP_SIDE_MOTIF})

add_custom_target(mvt_icons DEPENDS ${_pictures})
