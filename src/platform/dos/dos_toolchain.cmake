# The compiler of everything that runs under DOS: the viewer stub, its
# probes and the small .COM helpers. It is always GCC, whatever compiler
# builds the host side: the 16-bit code relies on GCC's -m16 code generation
# and on its flags (-mregparm, -mrtd, -mpreferred-stack-boundary), which
# other compilers lack or treat otherwise. The DOS objects are compiled by
# custom commands, so neither the host compiler nor the build type's flags
# reach them: every build type embeds the same stub.

# The host compiler when it is GCC, else the first g++ on PATH; or the one
# named with -DSELFDOC_DOS_CXX=...
if(NOT SELFDOC_DOS_CXX AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(SELFDOC_DOS_CXX ${CMAKE_CXX_COMPILER} CACHE FILEPATH "GCC's g++, which builds the DOS programs")
endif()
find_program(SELFDOC_DOS_CXX NAMES g++ g++-14 g++-13 g++-12 DOC "GCC's g++, which builds the DOS programs")
set(dos_gcc_version "")
if(SELFDOC_DOS_CXX)
  # A g++ that is really another compiler (a link to clang++) is refused:
  # its -v banner names no GCC version.
  execute_process(COMMAND ${SELFDOC_DOS_CXX} -v ERROR_VARIABLE dos_gcc_banner OUTPUT_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND dos_gcc_banner MATCHES "gcc version ([0-9.]+)")
    set(dos_gcc_version ${CMAKE_MATCH_1})
  endif()
endif()
if(dos_gcc_version STREQUAL "")
  message(FATAL_ERROR
      "The DOS viewer stub is built with GCC (g++ -m16), whatever compiler builds the host side, "
      "and no GCC was found (SELFDOC_DOS_CXX: \"${SELFDOC_DOS_CXX}\"). "
      "Install it (Debian: apt-get install g++) or name it with -DSELFDOC_DOS_CXX=/path/to/g++.")
endif()
message(STATUS "DOS programs: GCC ${dos_gcc_version} (${SELFDOC_DOS_CXX})")

find_program(SELFDOC_DOS_OBJCOPY NAMES objcopy REQUIRED)
find_program(SELFDOC_DOS_LD NAMES ld.bfd ld REQUIRED)

# Warnings of the DOS build are errors where warnings must not pass (CI,
# scripts/test.sh), not by default: another GCC version may warn where
# this one does not.
option(SELFDOC_DOS_WERROR "Treat warnings of the DOS build as errors" OFF)

# selfdoc_dos_objects(<variable> <folder> [FLAGS <C++ flags>...]
#                     [DEFINES <macros>...] SOURCES <files>...):
# compiles each .cpp (with the flags) and .S (16-bit) with GCC into an
# object under <folder> (in this build folder), both with the macros
# defined, and sets <variable> to the objects. Headers are followed through
# the compiler's dependency files.
function(selfdoc_dos_objects variable folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FLAGS;DEFINES;SOURCES")
  set(defines "")
  foreach(macro ${arg_DEFINES})
    list(APPEND defines -D${macro})
  endforeach()
  set(objects "")
  foreach(source ${arg_SOURCES})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${folder}/${relative}.o)
    get_filename_component(object_dir ${object} DIRECTORY)
    file(MAKE_DIRECTORY ${object_dir})
    if(source MATCHES "\\.S$")
      set(flags -m16)
    else()
      set(flags ${arg_FLAGS})
    endif()
    add_custom_command(
        OUTPUT ${object}
        COMMAND ${SELFDOC_DOS_CXX} ${flags} ${defines} -I${CMAKE_SOURCE_DIR}/src -MD -MF ${object}.d
                -c ${source} -o ${object}
        DEPENDS ${source}
        DEPFILE ${object}.d
        COMMENT "Compiling for DOS ${relative}"
        COMMAND_EXPAND_LISTS
        VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(${variable} ${objects} PARENT_SCOPE)
endfunction()
