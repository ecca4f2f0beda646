# The build identity of the program and its modules (module_identity.h): a
# hash of the C++ sources and of how this build compiles them. The header
# build_identity.h is stamped again whenever either changes; only the identity
# note (module_identity_note.cpp) includes it.
set(_identity_dir "${CMAKE_BINARY_DIR}/generated")
set(_identity_header "${_identity_dir}/build_identity.h")
file(GLOB_RECURSE _identity_sources CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/src/*.cpp" "${PROJECT_SOURCE_DIR}/src/*.h"
  "${PROJECT_SOURCE_DIR}/src/*CMakeLists.txt" "${PROJECT_SOURCE_DIR}/cmake/*.cmake")
list(APPEND _identity_sources "${PROJECT_SOURCE_DIR}/CMakeLists.txt")
list(SORT _identity_sources)
string(TOUPPER "${CMAKE_BUILD_TYPE}" _identity_config)
# What else decides the layout of what crosses a module's boundary.
file(CONFIGURE OUTPUT "${_identity_dir}/build_identity_inputs.txt" CONTENT
"compiler: ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}
standard: ${CMAKE_CXX_STANDARD}
build type: ${CMAKE_BUILD_TYPE}
flags: ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_identity_config}}
test hooks: ${ORVANE_TEST_HOOKS}
sanitize: ${ORVANE_SANITIZE}
dev server: ${ORVANE_DEV_SERVER}
site: ${ORVANE_SITE_HOST}
sources:
${_identity_sources}
")
add_custom_command(OUTPUT "${_identity_header}"
  COMMAND "${CMAKE_COMMAND}" "-DROOT=${PROJECT_SOURCE_DIR}"
    "-DINPUTS=${_identity_dir}/build_identity_inputs.txt" "-DOUTPUT=${_identity_header}"
    -P "${PROJECT_SOURCE_DIR}/cmake/stamp_build_identity.cmake"
  DEPENDS ${_identity_sources} "${_identity_dir}/build_identity_inputs.txt"
    "${PROJECT_SOURCE_DIR}/cmake/stamp_build_identity.cmake"
  COMMENT "Stamping the build identity"
  VERBATIM)
add_custom_target(orvane_build_identity_header DEPENDS "${_identity_header}")
