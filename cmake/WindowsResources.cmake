# The Windows program's resources: the icon group (16 to 256 px, rendered from
# the SVG source at build time), the version block and the common-controls
# manifest, compiled by windres into the given target.
enable_language(RC)
find_program(ORVANE_RSVG rsvg-convert REQUIRED)
find_program(ORVANE_ICOTOOL icotool REQUIRED)

function(orvane_add_windows_resources target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/windows-resources)
  set(icon_svg ${PROJECT_SOURCE_DIR}/src/shell/resources/orvane.svg)
  set(icon_pngs)
  foreach(side 16 24 32 48 64 256)
    set(png ${out}/orvane-${side}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${ORVANE_RSVG} -w ${side} -h ${side} -o ${png} ${icon_svg}
      DEPENDS ${icon_svg} VERBATIM)
    list(APPEND icon_pngs ${png})
  endforeach()
  set(ORVANE_ICON_ICO ${out}/orvane.ico)
  add_custom_command(OUTPUT ${ORVANE_ICON_ICO}
    COMMAND ${ORVANE_ICOTOOL} -c -o ${ORVANE_ICON_ICO} ${icon_pngs}
    DEPENDS ${icon_pngs} VERBATIM)
  set(ORVANE_VERSION ${PROJECT_VERSION})
  string(REPLACE "." "," ORVANE_VERSION_COMMAS ${PROJECT_VERSION})
  set(ORVANE_MANIFEST ${out}/orvane.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/src/app/windows/orvane.manifest.in ${ORVANE_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/src/app/windows/orvane.rc.in ${out}/orvane.rc @ONLY)
  # windres reads the icon and manifest by name; the object waits for them.
  set_source_files_properties(${out}/orvane.rc PROPERTIES
    OBJECT_DEPENDS "${ORVANE_ICON_ICO};${ORVANE_MANIFEST}")
  target_sources(${target} PRIVATE ${out}/orvane.rc)
endfunction()
