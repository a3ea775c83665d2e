# The layers hold: a source file of an area, compiled with exactly the include
# folders that area's library gets, reaches the headers of its own area and of
# the areas below it, and the header of an area above it (or a Qt header in
# the core) is not found.

# area | headers it reaches (one of each area it may use)
set(VELK_LAYER_REACHES
  "platform|platform/platform.h"
  "model|model/session.h platform/canvas.h"
  "files|files/velk_format.h model/records.h"
  "calc|calc/formulas.h model/editing.h"
  "base|base/column_notes.h calc/numbers.h files/velk_format.h model/grid.h"
  "shell|shell/keys.h base/column_notes.h files/file_io.h calc/table_calc.h model/nodes.h platform/system_shell.h")
# area | headers it must not reach
set(VELK_LAYER_REFUSES
  "platform|model/session.h"
  "model|calc/formulas.h files/velk_format.h base/column_notes.h shell/keys.h ui/childwin.h QString QtCore/QString"
  "files|calc/numbers.h base/column_notes.h shell/file_commands.h"
  "calc|files/velk_format.h base/column_notes.h shell/keys.h QString"
  "base|shell/tabs.h QWidget"
  "shell|ui/main_form.h ui/platform/qt_platform.h QWidget")

function(velk_layer_flags area out)
  set(flags -std=c++20 -fsyntax-only)
  foreach(dir ${VELK_SEES_${area}})
    list(APPEND flags -I${dir})
  endforeach()
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

foreach(entry ${VELK_LAYER_REACHES})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 area)
  list(GET fields 1 headers)
  separate_arguments(headers)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/layers/${area}_reaches.cpp)
  set(text "")
  foreach(h ${headers})
    string(APPEND text "#include \"${h}\"\n")
  endforeach()
  file(WRITE ${probe} "${text}")
  velk_layer_flags(${area} flags)
  add_test(NAME LayerTest.${area}_reaches_its_own_and_lower_areas COMMAND ${CMAKE_CXX_COMPILER} ${flags} ${probe})
endforeach()

foreach(entry ${VELK_LAYER_REFUSES})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 area)
  list(GET fields 1 headers)
  separate_arguments(headers)
  velk_layer_flags(${area} flags)
  foreach(h ${headers})
    string(MAKE_C_IDENTIFIER "${h}" name)
    set(probe ${CMAKE_CURRENT_BINARY_DIR}/layers/${area}_includes_${name}.cpp)
    if(h MATCHES "/")
      file(WRITE ${probe} "#include \"${h}\"\n")
    else()
      file(WRITE ${probe} "#include <${h}>\n")
    endif()
    add_test(NAME LayerTest.${area}_cannot_include_${name} COMMAND ${CMAKE_CXX_COMPILER} ${flags} ${probe})
    # Passes only on the compiler's report that the header is not there.
    string(REPLACE "." "\\." pattern "${h}")
    set_tests_properties(LayerTest.${area}_cannot_include_${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${pattern}: No such file or directory")
  endforeach()
endforeach()
