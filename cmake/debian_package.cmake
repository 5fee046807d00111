# `make package`: a Debian package of what the install rules put in place, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ditdah)
set(CPACK_PACKAGE_VENDOR "the ditdah developers")
set(CPACK_PACKAGE_CONTACT "the ditdah developers <ditdah@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Morse code practice program and QSO practice file generator")
set(CPACK_PACKAGE_DESCRIPTION
  "Two full-screen terminal programs for radio amateurs who learn to receive Morse code
by ear. ditdah1 sends characters as Morse tones (typed keys, random practice
groups, the whole Morse table or a text file), shows, prints and records them,
scores typed answers and keeps its settings in setup files. ditdah2 writes
twenty random amateur-radio QSO texts as practice input for ditdah1.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (package dpkg-dev) finds the runtime libraries the programs link, with their
# versions (libncursesw6, libportaudio2, ...); without it, they are named here.
find_program(DITDAH_SHLIBDEPS dpkg-shlibdeps)
if(DITDAH_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libncursesw6, libtinfo6, libportaudio2, libsndfile1")
endif()
include(CPack)
