# The project's warning set, as an interface target that each of our own
# targets links. Third-party code built alongside (GoogleTest) keeps its own.
add_library(digitsum_warnings INTERFACE)
add_library(digitsum::warnings ALIAS digitsum_warnings)

if(MSVC)
  target_compile_options(digitsum_warnings INTERFACE /W4 /permissive-
                         $<$<BOOL:${DIGITSUM_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(
    digitsum_warnings
    INTERFACE -Wall
              -Wextra
              -Wpedantic
              -Wconversion
              -Wsign-conversion
              -Wshadow
              -Wold-style-cast
              -Wnon-virtual-dtor
              -Wcast-align
              -Woverloaded-virtual
              -Wnull-dereference
              -Wdouble-promotion
              -Wimplicit-fallthrough
              $<$<BOOL:${DIGITSUM_WARNINGS_AS_ERRORS}>:-Werror>)
endif()
