# SPDX-License-Identifier: MIT
# Runs GENERATOR, which writes a committed source on standard output, into OUTPUT (a file
# of the build tree) and compares that with the file COMMITTED byte for byte; with WRITE=ON
# it copies it over COMMITTED instead. A generator that exits with an error fails either
# way and leaves COMMITTED as it was. REWRITE names the target that rewrites the file.
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${OUTPUT} ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "${GENERATOR} failed (${result}): ${errors}")
endif()
if(WRITE)
    file(COPY_FILE ${OUTPUT} ${COMMITTED})
    file(REMOVE ${OUTPUT})
    return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE different)
file(REMOVE ${OUTPUT})
if(NOT different EQUAL 0)
    message(FATAL_ERROR "${COMMITTED} is not what ${GENERATOR} writes; rewrite it with the "
                        "${REWRITE} target and look at the difference")
endif()
