# SPDX-License-Identifier: MIT
# PELK_RELEASE_DATE (YYYY-MM-DD) as seconds since 1970 (PELK_RELEASE_EPOCH), the
# SOURCE_DATE_EPOCH of the man pages.
if(NOT PELK_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-0?([0-9]+)-0?([0-9]+)$")
    message(FATAL_ERROR "PELK_RELEASE_DATE is not a date of the form YYYY-MM-DD: ${PELK_RELEASE_DATE}")
endif()
set(pelk_year ${CMAKE_MATCH_1})
set(pelk_month ${CMAKE_MATCH_2})
set(pelk_day ${CMAKE_MATCH_3})

# Days since 1970-01-01, counting years from March so that the leap day comes last.
set(pelk_march_year ${pelk_year})
if(pelk_month LESS_EQUAL 2)
    math(EXPR pelk_march_year "${pelk_year} - 1")
    math(EXPR pelk_march_month "${pelk_month} + 9")
else()
    math(EXPR pelk_march_month "${pelk_month} - 3")
endif()
math(EXPR pelk_days
     "${pelk_march_year} * 365 + ${pelk_march_year} / 4 - ${pelk_march_year} / 100 + ${pelk_march_year} / 400
      + (153 * ${pelk_march_month} + 2) / 5 + ${pelk_day} - 1 - 719468")
math(EXPR PELK_RELEASE_EPOCH "${pelk_days} * 86400")

