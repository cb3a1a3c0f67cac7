# DIGITSUM_RELEASE_DATE (YYYY-MM-DD) in the two forms the packages need:
#   DIGITSUM_CHANGELOG_DATE  "Thu, 24 Dec 2026 00:00:00 +0000", for the
#                            Debian changelog
#   DIGITSUM_RELEASE_EPOCH   seconds since 1970-01-01 00:00 UTC, the
#                            SOURCE_DATE_EPOCH that dates every file of a
#                            package, so that a rebuild yields the same bytes
# The day count comes from days_from_civil (proleptic Gregorian calendar);
# 1970-01-01 was a Thursday.
function(digitsum_release_date iso)
  if(NOT iso MATCHES "^([0-9][0-9][0-9][0-9])-([01][0-9])-([0-3][0-9])$")
    message(FATAL_ERROR "DIGITSUM_RELEASE_DATE must be YYYY-MM-DD, not '${iso}'")
  endif()
  set(year_text ${CMAKE_MATCH_1})
  set(month_text ${CMAKE_MATCH_2})
  set(day_text ${CMAKE_MATCH_3})
  # Without leading zeros, so that math() reads decimal numbers.
  string(REGEX REPLACE "^0+([0-9])" "\\1" year "${year_text}")
  string(REGEX REPLACE "^0+([0-9])" "\\1" month "${month_text}")
  string(REGEX REPLACE "^0+([0-9])" "\\1" day "${day_text}")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR yoe "${year} - ${era} * 400")
  math(EXPR mp "(${month} + 9) % 12")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  math(EXPR weekday "(${days} + 4) % 7")
  math(EXPR month_index "${month} - 1")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  list(GET weekdays ${weekday} weekday_name)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET months ${month_index} month_name)
  set(DIGITSUM_CHANGELOG_DATE "${weekday_name}, ${day_text} ${month_name} ${year_text} 00:00:00 +0000"
      PARENT_SCOPE)
  math(EXPR epoch "${days} * 86400")
  set(DIGITSUM_RELEASE_EPOCH ${epoch} PARENT_SCOPE)
endfunction()

digitsum_release_date(${DIGITSUM_RELEASE_DATE})

# The package presets set SOURCE_DATE_EPOCH for the whole workflow (the
# linker dates Windows executables by it) and pass it here as
# DIGITSUM_SOURCE_DATE_EPOCH; a preset that disagrees with the release date
# would date the packages wrongly.
if(DEFINED DIGITSUM_SOURCE_DATE_EPOCH AND NOT DIGITSUM_SOURCE_DATE_EPOCH STREQUAL DIGITSUM_RELEASE_EPOCH)
  message(FATAL_ERROR "The preset sets SOURCE_DATE_EPOCH=${DIGITSUM_SOURCE_DATE_EPOCH}, but "
                      "DIGITSUM_RELEASE_DATE ${DIGITSUM_RELEASE_DATE} is ${DIGITSUM_RELEASE_EPOCH}: "
                      "update CMakePresets.json")
endif()
