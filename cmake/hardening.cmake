# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all), in every
# build, so `make` builds the same program as the package: stack protector and stack clash
# protection, control-flow protection, fortified libc calls, position-independent executables,
# read-only relocations and immediate binding. The sanitizer and fuzzing builds go without: their
# runtimes replace the libc checks and fortified calls would hide faults from them.
option(DITDAH_HARDENING "Build with the compiler's and linker's hardening" ON)
if(NOT DITDAH_HARDENING OR DITDAH_SANITIZE OR DITDAH_TSAN OR DITDAH_FUZZ)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "DITDAH_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    add_compile_options(${flag})
  endif()
endforeach()
# A format string that is not a literal, with no arguments, is an error (it needs -Wformat).
add_compile_options(-Wformat -Werror=format-security)

# Fortified calls need the optimiser; the package build brings its own definition (CPPFLAGS).
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
