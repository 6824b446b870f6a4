# Draws one picture from a motif: ImageMagick's vector language (MVG) in a
# square of 256 units, drawn afresh at every size rather than shrunk from a
# large picture, so that the small sizes keep sharp edges.
#
# An icon, every size a PNG in 32-bit colour with alpha, joined by IcoPack:
#   cmake -DCONVERT=<convert> -DPACK=<icopack> -DMOTIF=<x.mvg> -DOUT=<x.ico> -DSIZES=16,24,32,48,256
#         [-DOUTLINE=24] -P MakeIcon.cmake
# The motif alone as RAW x RAW pixels of four bytes (blue, green, red and
# straight alpha), rows top down, no header:
#   cmake -DCONVERT=<convert> -DMOTIF=<x.mvg> -DOUT=<x.bgra> -DRAW=128 -P MakeIcon.cmake
# A bitmap of WIDTH x HEIGHT pixels (24-bit, no alpha), a vertical gradient
# from TOP to BOTTOM (hex colours without "#", which make would take for a
# comment) with the motif MOTIF_SIZE pixels wide at MOTIF_X,MOTIF_Y:
#   cmake -DCONVERT=<convert> -DMOTIF=<x.mvg> -DOUT=<x.bmp> -DWIDTH=.. -DHEIGHT=.. -DTOP=rrggbb -DBOTTOM=rrggbb
#         -DMOTIF_X=.. -DMOTIF_Y=.. -DMOTIF_SIZE=.. -P MakeIcon.cmake
# MVG comment lines (#) are dropped, since the motif is handed over as one
# -draw argument (ImageMagick's policy forbids reading it from a file).
file(READ "${MOTIF}" _mvg)
get_filename_component(_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${_dir}")
string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" _mvg "${_mvg}")
if(_mvg MATCHES ";")
  message(FATAL_ERROR "MakeIcon.cmake: ${MOTIF} must not contain ';'")
endif()
# No time stamps or other chunks in the PNGs, and the best compression: the
# same motif gives the same bytes, so the programs build reproducibly, and
# as few of them as it can, since the programs have a size bound.
set(_stable -strip -define png:exclude-chunks=date,time +set date:create +set date:modify
    -define png:compression-level=9 -define png:compression-filter=5 -define png:compression-strategy=1)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "MakeIcon.cmake: ${MOTIF}: ${_err}")
  endif()
endfunction()

# The factor that maps the 256-unit square onto `pixels`, as a decimal.
function(scale_for pixels out)
  math(EXPR _micro "${pixels} * 1000000 / 256")
  math(EXPR _whole "${_micro} / 1000000")
  math(EXPR _frac "${_micro} % 1000000 + 1000000")
  string(SUBSTRING "${_frac}" 1 6 _frac)
  set(${out} "${_whole}.${_frac}" PARENT_SCOPE)
endfunction()

if(DEFINED RAW)
  scale_for(${RAW} _k)
  run(${CONVERT} -size ${RAW}x${RAW} xc:none -affine ${_k},0,0,${_k},0,0 -draw "${_mvg}" -depth 8 "BGRA:${OUT}.new")
elseif(DEFINED SIZES)
  string(REPLACE "," ";" _sizes "${SIZES}")
  set(_tmp "${OUT}.parts")
  file(MAKE_DIRECTORY "${_tmp}")
  set(_parts)
  foreach(s ${_sizes})
    scale_for(${s} _k)
    # Up to OUTLINE pixels a one-pixel white edge rings the motif: a blue
    # padlock of 16 pixels would melt into a blue caption bar.
    set(_outline)
    if(DEFINED OUTLINE AND s LESS_EQUAL OUTLINE)
      set(_outline ( +clone -channel A -morphology Dilate Square:1 +channel -fill white -colorize 100 )
          +swap -background none -layers flatten)
    endif()
    run(${CONVERT} -size ${s}x${s} xc:none -affine ${_k},0,0,${_k},0,0 -draw "${_mvg}" ${_outline}
        ${_stable} "PNG32:${_tmp}/${s}.png")
    list(APPEND _parts "${_tmp}/${s}.png")
  endforeach()
  run(${PACK} "${OUT}.new" ${_parts})
  file(REMOVE_RECURSE "${_tmp}")
else()
  scale_for(${MOTIF_SIZE} _k)
  run(${CONVERT} -size ${WIDTH}x${HEIGHT} "gradient:#${TOP}-#${BOTTOM}"
      -affine ${_k},0,0,${_k},${MOTIF_X},${MOTIF_Y} -draw "${_mvg}"
      -type TrueColor -alpha off "BMP3:${OUT}.new")
endif()
file(RENAME "${OUT}.new" "${OUT}")
