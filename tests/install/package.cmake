# Builds the Debian package of a build folder into a temporary folder and
# checks it with check-package.sh. Skipped (a "SKIP:" line) without
# dpkg-shlibdeps.
find_program(SHLIBDEPS dpkg-shlibdeps)
if(NOT SHLIBDEPS)
  message("SKIP: dpkg-shlibdeps is not installed (package dpkg-dev)")
  return()
endif()
set(out ${BUILD_DIR}/package-check)
file(REMOVE_RECURSE ${out})
execute_process(
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB -B ${out} --config ${BUILD_DIR}/CPackConfig.cmake
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()
file(GLOB debs ${out}/tollbeam_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages: ${debs}\n${log}")
endif()
execute_process(COMMAND ${CHECK} ${debs} ${APP_ID} ${VERSION} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the package check failed")
endif()
