# SPDX-License-Identifier: MIT
# Runs GENERATOR and compares what it writes on standard output with the file COMMITTED,
# byte for byte; with WRITE=ON, writes it there instead. A generator that exits with an
# error fails either way.
execute_process(COMMAND ${GENERATOR} OUTPUT_VARIABLE generated ERROR_VARIABLE errors RESULT_VARIABLE result)
if(WRITE)
    file(WRITE ${COMMITTED} "${generated}")
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${GENERATOR} failed (${result}): ${errors}")
endif()
if(NOT WRITE_TARGET)
    set(WRITE_TARGET decimal_tables_write)
endif()
if(NOT WRITE)
    file(READ ${COMMITTED} committed)
    if(NOT generated STREQUAL committed)
        message(FATAL_ERROR "${COMMITTED} is not what ${GENERATOR} writes; rewrite it with the "
                            "${WRITE_TARGET} target and look at the difference")
    endif()
endif()
