# cmake -DROOT=<source folder> -P CheckLayers.cmake
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
# Lowest first; a file may include from its own folder and those before it.
set(layers platform engine settings ui runs app)
set(faults "")
list(LENGTH layers count)
math(EXPR last "${count} - 1")
foreach(rank RANGE ${last})
  list(GET layers ${rank} folder)
  file(GLOB sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"[a-z]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" target "${line}")
      list(FIND layers ${target} targetRank)
      if(targetRank GREATER rank)
        file(RELATIVE_PATH name ${ROOT} ${source})
        list(APPEND faults "${name}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
# The same for the folders' libraries: none links a library of a folder above.
foreach(folder ${layers})
  set(list ${ROOT}/${folder}/CMakeLists.txt)
  if(NOT EXISTS ${list})
    continue()
  endif()
  file(READ ${list} text)
  string(REGEX MATCHALL "target_link_libraries\\([^)]*\\)" calls "${text}")
  foreach(call ${calls})
    string(REGEX REPLACE "^target_link_libraries\\(|\\)$" "" args "${call}")
    string(STRIP "${args}" args)
    string(REGEX REPLACE "[ \t\r\n]+" ";" args "${args}")
    list(POP_FRONT args library)
    list(FIND layers "${library}" libraryRank)
    if(libraryRank LESS 0)
      continue()
    endif()
    foreach(linked ${args})
      list(FIND layers "${linked}" linkedRank)
      if(linkedRank GREATER libraryRank)
        list(APPEND faults "${folder}/CMakeLists.txt: ${library} links ${linked}")
      endif()
    endforeach()
  endforeach()
endforeach()
# Each line of the sources below the folders IN that matches the pattern
# is a fault, told as what it is; the files in EXCEPT (relative to the
# source folder) may. KINDS: the file kinds read (headers and sources).
function(refuse pattern what)
  cmake_parse_arguments(R "" "" "IN;EXCEPT;KINDS" ${ARGN})
  if(NOT R_KINDS)
    set(R_KINDS h cpp)
  endif()
  set(found ${faults})
  foreach(folder ${R_IN})
    set(globs "")
    foreach(kind ${R_KINDS})
      list(APPEND globs ${ROOT}/${folder}/*.${kind})
    endforeach()
    file(GLOB_RECURSE sources ${globs})
    foreach(source ${sources})
      file(RELATIVE_PATH name ${ROOT} ${source})
      if(name IN_LIST R_EXCEPT)
        continue()
      endif()
      file(STRINGS ${source} lines REGEX "${pattern}")
      foreach(line ${lines})
        string(STRIP "${line}" line)
        string(REPLACE ";" "" line "${line}")  # a list separator to CMake
        list(APPEND found "${name}: ${what}: ${line}")
      endforeach()
    endforeach()
  endforeach()
  set(faults ${found} PARENT_SCOPE)
endfunction()
set(programs mvt init setup install uninstall starter)

# No result is dropped by a cast to void in front of a call: the failure it
# may carry would go untold without a word. platform::Ignore names the
# choice, beside a comment that says why. A cast of a plain name (an unused
# parameter) is no call and passes.
refuse("(\\(void\\)|static_cast<void>\\()[ \t]*[A-Za-z_:(][^;{]*\\(" "dropped by (void)" IN ${layers} ${programs})
# What an outcome shows is for the user: no caller decides on it. A step
# that gives something to decide on says so in its own value (Result).
refuse("Shown\\(\\)[ \t]*([=!<>]=?)|([=!<>]=|[<>])[ \t]*[A-Za-z_:.>()-]*Shown\\(\\)" "decides on what an outcome shows"
       IN ${layers} ${programs})
# The engine's and the passphrase file's codes are read at one edge per
# program, which turns them into outcomes; the rest of the program reads
# those.
refuse("\\.(LoadPad|LoadPhraseFile|CreatePhraseFile|UpdatePadCheck|AllocateKeyMemory|GetLastWinError)[ \t]*\\(|(^|[^A-Za-z_:])RunPhraseCheck[ \t]*\\(|kPad(Loaded|Missing|Unreadable)|PHRERR_"
       "an engine code read outside its edge" IN init EXCEPT init/InitEngine.h init/InitEngine.cpp)
refuse("C_MVT_SC_ENGINE::k|PHRERR_|P_RESULT\\(\\)[ \t]*[!=<>]|[.>](LoadPad|LoadPhraseFile|AllocateKeyMemory|StoreSlot|ClearSlot)[ \t]*\\(|(^|[^:A-Za-z_])CheckSumFile[ \t]*\\("
       "reads the engine's code outside app/EngineEnds" IN app EXCEPT app/EngineEnds.h app/EngineEnds.cpp)
# Setup, the starter and the uninstaller each turn an outcome into words in
# one function (SetupMessage, StarterMessage, UninstallMessage): no other
# place looks up the text an outcome shows, or it would tell it its own way.
refuse("(^|[^A-Za-z_])(T|GetText)[ \t]*\\([^;]*Shown\\(\\)" "an outcome told outside its program's one telling function"
       IN setup starter uninstall
       EXCEPT setup/SetupInstall_win.cpp starter/StarterDialog_win.cpp uninstall/UninstallMain_win.cpp)
# Every window ends through the dialog pattern (EndWindow), which knows
# that it ended and how, and the Close item is greyed its one way: neither
# is done by hand outside the pattern. The passphrase field destroys the
# edit control it replaces, a control and no window of the suite.
refuse("(^|[^A-Za-z_])EndDialog[ \t]*\\(" "a window ended outside the dialog pattern" IN ${layers} ${programs}
       EXCEPT ui/ModalDialog_win.cpp)
refuse("(^|[^A-Za-z_])DestroyWindow[ \t]*\\(" "a window ended outside the dialog pattern" IN ${layers} ${programs}
       EXCEPT ui/ModalDialog_win.cpp ui/PassphraseEdit_win.cpp)
refuse("EnableMenuItem[ \t]*\\([^;]*SC_CLOSE" "the Close item greyed by hand" IN ${layers} ${programs}
       EXCEPT ui/ModalDialog_win.cpp)
# A control's procedure is hooked through HookControl, behind the dialog
# pattern's exception barrier, never by hand: a fault in a hook would leave
# through the system's code.
refuse("SetWindowLongPtrW?[ \t]*\\([^;]*GWLP_WNDPROC|SetWindowSubclass[ \t]*\\(" "a control hooked by hand"
       IN ${layers} ${programs} EXCEPT ui/ControlHook_win.cpp)
# Kernel handles, menus, window DCs, image lists, GDI objects, accelerators,
# icons, libraries, registry keys and searches are released by their owners
# in platform/UniqueHandleWin.h, never by hand: a release on every path, and
# none twice. That file is the only one that may.
refuse("(^|[^A-Za-z0-9_])(CloseHandle|DestroyMenu|ReleaseDC|ImageList_Destroy|DeleteObject|DestroyAcceleratorTable|DestroyIcon|FreeLibrary|RegCloseKey|FindClose)[ \t]*\\("
       "released by hand" IN ${layers} ${programs} EXCEPT platform/UniqueHandleWin.h)
# A function that shows a window says how the window ended (an outcome, a
# DialogEnd, a result of its own), never in a bare bool or int whose
# meaning a caller has to learn.
refuse("^(bool|int|INT_PTR|std::int32_t|DWORD|UINT)[ \t]+Show[A-Za-z]*[ \t]*\\(" "a window's end in a bare value"
       IN ${layers} ${programs} KINDS h)
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes or links from a folder above, windows whose end is a bare value, results dropped or decided on by their text, engine codes read outside their edge, windows ended, controls hooked or handles released by hand:\n${text}")
endif()
