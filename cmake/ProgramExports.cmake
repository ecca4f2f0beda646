# What the program gives its shell module: all of these libraries, linked
# whole and exported, so that the module shares the program's one copy of
# them. The program links them so (src/app), and so does the stand-in of the
# program that the shell module's link is checked against (src/shell): a
# module that uses anything else fails its build.
set(ORVANE_PROGRAM_EXPORTS orvane_core orvane_instance)

function(orvane_link_program_exports target)
  set(archives)
  foreach(library IN LISTS ORVANE_PROGRAM_EXPORTS)
    list(APPEND archives $<TARGET_FILE:${library}>)
  endforeach()
  target_link_libraries(${target} PRIVATE ${ORVANE_PROGRAM_EXPORTS})
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives}
    "LINKER:--no-whole-archive")
endfunction()
