# For the Windows stage: the simulated VmbCPP.dll again, lacking one function
# the plug-in calls (VmbSystem::Shutdown, called as the last node goes), as
# an older or other build of Vimba X's VmbCPP.dll would:
# bin/lacking-export-vmbcpp/VmbCPP.dll, linked again from the target
# VmbCPP's objects by DllWithoutExport.cmake, with the import libraries of
# the DLLs it needs (the simulator, VimbaCPP.dll). Included where the target
# VmbCPP is known, in a MinGW build.

# The DLL's export list, as ld writes it while linking the DLL: the one the
# target has its linker write, or one asked for here.
get_target_property(vmbcpp_link_options VmbCPP LINK_OPTIONS)
if(vmbcpp_link_options MATCHES "--output-def,([^;]+)")
  set(vmbcpp_def ${CMAKE_MATCH_1})
else()
  set(vmbcpp_def ${CMAKE_CURRENT_BINARY_DIR}/VmbCPP.def)
  target_link_options(VmbCPP PRIVATE -Wl,--output-def,${vmbcpp_def})
endif()

set(vmbcpp_lacking ${CMAKE_BINARY_DIR}/bin/lacking-export-vmbcpp/VmbCPP.dll)
add_custom_command(OUTPUT ${vmbcpp_lacking}
  COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DOBJCOPY=${CMAKE_OBJCOPY}
          "-DOBJECTS=$<TARGET_OBJECTS:VmbCPP>" -DDEF=${vmbcpp_def}
          -DOMIT=_ZN6VmbCPP9VmbSystem8ShutdownEv -DOUTPUT=${vmbcpp_lacking}
          "-DLIBRARIES=$<TARGET_LINKER_FILE:VimbaCPP>"
          -P ${PROJECT_SOURCE_DIR}/cmake/DllWithoutExport.cmake
  DEPENDS VmbCPP VimbaCPP ${PROJECT_SOURCE_DIR}/cmake/DllWithoutExport.cmake
  COMMENT "VmbCPP.dll lacking one export"
  VERBATIM)
add_custom_target(VmbCPP_lacking_export ALL DEPENDS ${vmbcpp_lacking})
