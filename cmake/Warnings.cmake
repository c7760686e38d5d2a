# Warnings for the project's own targets; call gobshelf_warnings(target).
function(gobshelf_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${GOBSHELF_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
      $<$<BOOL:${GOBSHELF_WERROR}>:-Werror>)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC 12 at -O3 reports overlapping copies inside std::string's own operator+ that cannot
      # happen (-Wrestrict false positives in libstdc++); keep them visible but not fatal.
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
endfunction()
