# Links a DLL's objects again into one that exports all it did but one
# function (cmake -P). The objects export by their own directives
# (__declspec(dllexport)); copies without them are linked with the DLL's
# export list, less that function.
#
#   -DCOMPILER=  the compiler driver that links (mingw-w64's g++)
#   -DOBJCOPY=   binutils' objcopy for those objects
#   -DOBJECTS=   the DLL's objects, a list
#   -DDEF=       the DLL's export list (ld's --output-def)
#   -DOMIT=      the export left out, as the list names it
#   -DOUTPUT=    the DLL made
#   -DLIBRARIES= what the DLL links besides, a list (optional: import
#                libraries of the DLLs it needs)
foreach(variable COMPILER OBJCOPY OBJECTS DEF OMIT OUTPUT)
  if(NOT ${variable})
    message(FATAL_ERROR "DllWithoutExport.cmake: ${variable} is not set")
  endif()
endforeach()

get_filename_component(folder ${OUTPUT} DIRECTORY)
set(work ${folder}/objects)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

set(copies)
set(index 0)
foreach(object IN LISTS OBJECTS)
  math(EXPR index "${index} + 1")
  set(copy ${work}/${index}.obj)
  execute_process(COMMAND ${OBJCOPY} --remove-section .drectve ${object} ${copy}
                  COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND copies ${copy})
endforeach()

file(STRINGS ${DEF} lines)
set(exports)
set(omitted OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+([^ \t]+)")
    if(CMAKE_MATCH_1 STREQUAL OMIT)
      set(omitted ON)
      continue()
    endif()
  endif()
  string(APPEND exports "${line}\n")
endforeach()
if(NOT omitted)
  message(FATAL_ERROR "DllWithoutExport.cmake: ${DEF} does not export ${OMIT}")
endif()
set(def ${work}/exports.def)
file(WRITE ${def} "${exports}")

execute_process(COMMAND ${COMPILER} -shared -static -o ${OUTPUT} ${copies} ${def} ${LIBRARIES}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${work})
