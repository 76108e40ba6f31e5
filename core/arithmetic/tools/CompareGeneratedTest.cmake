# SPDX-License-Identifier: MIT
# CompareGenerated.cmake with WRITE=ON and a generator that writes part of its output and
# then fails: the committed file must stay as it was. WORK is a folder of the build tree.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/committed "the committed source\n")
file(WRITE ${WORK}/part "part of a new source\n")
# cmake -E cat writes the first file, then fails on the missing second one.
execute_process(
    COMMAND ${CMAKE_COMMAND} "-DGENERATOR=${CMAKE_COMMAND};-E;cat;${WORK}/part;${WORK}/missing"
            -DCOMMITTED=${WORK}/committed -DOUTPUT=${WORK}/generated -DREWRITE=none -DWRITE=ON -P ${COMPARE}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
file(READ ${WORK}/committed committed)
file(REMOVE_RECURSE ${WORK})
if(result EQUAL 0)
    message(FATAL_ERROR "a failed generator was taken as a success")
endif()
if(NOT committed STREQUAL "the committed source\n")
    message(FATAL_ERROR "a failed generator's output replaced the committed file")
endif()
