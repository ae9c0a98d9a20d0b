# A test that keeps the layering of the folders: a source may include headers
# of its own folder and of the folders its subsystem builds on, never one above.
#
#   orvel_sublayers(<folder> <layer>[:<lower layer>,...] ...)
#     declares the layers inside one subsystem folder, lowest first; a layer may
#     include the folders below its subsystem and the layers it names.
#   orvel_layers_test([SHOW_UPWARD <lower layer>:<upper layer> ...])
#     called once, after every subsystem, adds the CTest test "layers"; for each
#     pair, "layers.upward.<folder>" runs the check with the same rules on a small
#     temporary tree where one file of the lower layer includes the upper one,
#     and passes only when the check refuses that include (and nothing else).
function(orvel_sublayers folder)
  set_property(GLOBAL PROPERTY ORVEL_SUBLAYERS_${folder} ${ARGN})
endfunction()

function(orvel_folder_of name out)
  if(EXISTS "${PROJECT_SOURCE_DIR}/${name}")
    set(${out} "${name}" PARENT_SCOPE)
  else()
    string(REPLACE "_" "/" folder "${name}")
    set(${out} "${folder}" PARENT_SCOPE)
  endif()
endfunction()

function(orvel_layers_test)
  cmake_parse_arguments(ARG "" "" "SHOW_UPWARD" ${ARGN})
  if(NOT ORVEL_BUILD_TESTS)
    return()
  endif()
  get_property(subsystems GLOBAL PROPERTY ORVEL_SUBSYSTEMS)
  set(rules "")
  foreach(name IN LISTS subsystems)
    orvel_folder_of(${name} folder)
    get_property(closure GLOBAL PROPERTY ORVEL_CLOSURE_${name})
    set(below "")
    foreach(dep IN LISTS closure)
      orvel_folder_of(${dep} dep_folder)
      list(APPEND below ${dep_folder})
    endforeach()
    list(JOIN below "," below_text)
    list(APPEND rules "${folder}=${below_text}")

    get_property(sublayers GLOBAL PROPERTY ORVEL_SUBLAYERS_${folder})
    foreach(layer IN LISTS sublayers)
      string(REPLACE ":" ";" parts "${layer}")
      list(GET parts 0 layer_name)
      set(layer_may ${below})
      list(LENGTH parts part_count)
      if(part_count GREATER 1)
        list(GET parts 1 lower_text)
        string(REPLACE "," ";" lower "${lower_text}")
        foreach(lower_name IN LISTS lower)
          list(APPEND layer_may "${folder}/${lower_name}")
        endforeach()
      endif()
      list(JOIN layer_may "," layer_text)
      list(APPEND rules "${folder}/${layer_name}=${layer_text}")
    endforeach()
  endforeach()
  add_test(NAME layers COMMAND "${PROJECT_SOURCE_DIR}/scripts/check-layers" ${rules})
  foreach(pair IN LISTS ARG_SHOW_UPWARD)
    string(REPLACE ":" ";" layers "${pair}")
    list(GET layers 0 lower)
    list(GET layers 1 upper)
    string(REGEX REPLACE "/.*" "" folder "${lower}")
    add_test(NAME layers.upward.${folder}
             COMMAND "${PROJECT_SOURCE_DIR}/scripts/check-layers-selftest" ${lower} ${upper} ${rules})
  endforeach()
endfunction()
