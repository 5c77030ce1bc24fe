# The build's version (CMake's project version) is the upstream version debian/changelog
# gives, and the man pages and the AppStream listing made at configure time carry it.
#
#     cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DVERSION=... -DRELEASE_DATE=... -P version_agrees.cmake
file(STRINGS "${SOURCE_DIR}/debian/changelog" heading LIMIT_COUNT 1)
# "vertigon (1.0.0-1) unstable; urgency=medium": the upstream version lies between an epoch
# ("1:") and the last hyphen (the Debian revision).
if(NOT heading MATCHES "^vertigon \\(([^)]+)\\) ")
  message(FATAL_ERROR "debian/changelog does not start with the vertigon package's entry: '${heading}'")
endif()
set(debian_version "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[0-9]+:" "" upstream "${debian_version}")
string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
if(NOT upstream STREQUAL VERSION)
  message(FATAL_ERROR "debian/changelog gives ${debian_version} (upstream ${upstream}), "
    "the project's version is ${VERSION}: change both together")
endif()

foreach(page vertigon vertigon-check)
  file(STRINGS "${BINARY_DIR}/packaging/${page}.6" title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"vertigon ${VERSION}\"")
    message(FATAL_ERROR "${page}(6) does not carry version ${VERSION}: ${title}")
  endif()
endforeach()
file(READ "${BINARY_DIR}/packaging/vertigon.metainfo.xml" listing)
if(NOT listing MATCHES "<release version=\"${VERSION}\" date=\"${RELEASE_DATE}\"/>")
  message(FATAL_ERROR "the AppStream listing's release is not ${VERSION} of ${RELEASE_DATE}")
endif()
message(STATUS "version ${VERSION} agrees with debian/changelog (${debian_version}), the man pages and the AppStream listing")
