# cmake -DBUILD=<build folder> -DTARGET=<target> -DMISSING=<symbol> -DGIVEN=<symbol> -P expect_link_failure.cmake
# Builds the target and passes when its link fails on the symbol MISSING, and
# on no other: GIVEN, which the program does give, must not be named.
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}" --target "${TARGET}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${TARGET} built, though its module uses ${MISSING}")
endif()
string(FIND "${output}" "undefined reference to `${MISSING}" missing_at)
if(missing_at EQUAL -1)
  message(FATAL_ERROR "${TARGET} failed, but not on ${MISSING}:\n${output}")
endif()
string(FIND "${output}" "${GIVEN}" given_at)
if(NOT given_at EQUAL -1)
  message(FATAL_ERROR "${TARGET} named ${GIVEN}, which the program gives:\n${output}")
endif()
message(STATUS "${TARGET} failed on ${MISSING} alone, as it must")
