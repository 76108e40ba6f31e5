# SPDX-License-Identifier: MIT
# PELK_RELEASE_DATE (YYYY-MM-DD) as seconds since 1970 (PELK_RELEASE_EPOCH, for
# SOURCE_DATE_EPOCH) and in the form of a Debian changelog (PELK_RELEASE_DATE_RFC2822).
if(NOT PELK_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-0?([0-9]+)-0?([0-9]+)$")
    message(FATAL_ERROR "PELK_RELEASE_DATE is not a date of the form YYYY-MM-DD: ${PELK_RELEASE_DATE}")
endif()
set(pelk_year ${CMAKE_MATCH_1})
set(pelk_month ${CMAKE_MATCH_2})
set(pelk_day ${CMAKE_MATCH_3})
set(pelk_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR pelk_month_index "${pelk_month} - 1")
list(GET pelk_month_names ${pelk_month_index} pelk_month_name)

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

set(pelk_weekday_names Thu Fri Sat Sun Mon Tue Wed)  # 1970-01-01 was a Thursday
math(EXPR pelk_weekday_index "${pelk_days} % 7")
list(GET pelk_weekday_names ${pelk_weekday_index} pelk_weekday)
if(pelk_day LESS 10)
    set(pelk_day "0${pelk_day}")
endif()
set(PELK_RELEASE_DATE_RFC2822 "${pelk_weekday}, ${pelk_day} ${pelk_month_name} ${pelk_year} 00:00:00 +0000")
