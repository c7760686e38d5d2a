# Warnings for the project's own targets; call gobshelf_warnings(target).
function(gobshelf_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${GOBSHELF_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
      $<$<BOOL:${GOBSHELF_WERROR}>:-Werror>)
  endif()
endfunction()
