# Install rules, the CMake package, the pkg-config files and the Debian
# package (cpack -G DEB).  The version of everything comes from project().
include(CMakePackageConfigHelpers)

set(PRESOLVE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/presolve)
set(PRESOLVE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS presolve presolve_static presolve_cxx presolve_simple
        EXPORT presolveTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/presolve/presolve.h
              ${PROJECT_SOURCE_DIR}/include/presolve/presolve_simple.h
              ${PROJECT_SOURCE_DIR}/tools/toolkit/presolve_api.h
              ${PROJECT_SOURCE_DIR}/tools/toolkit/linear_program.h
              ${PROJECT_SOURCE_DIR}/tools/toolkit/reduction_report.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/presolve)

install(EXPORT presolveTargets NAMESPACE presolve:: FILE presolveTargets.cmake
        DESTINATION ${PRESOLVE_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/presolveConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/presolveConfig.cmake
                              INSTALL_DESTINATION ${PRESOLVE_CMAKE_DIR})
# 0.x releases may change the C++ API between minor versions.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(PRESOLVE_COMPATIBILITY SameMinorVersion)
else()
  set(PRESOLVE_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/presolveConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION}
                                 COMPATIBILITY ${PRESOLVE_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/presolveConfig.cmake
              ${PROJECT_BINARY_DIR}/presolveConfigVersion.cmake
        DESTINATION ${PRESOLVE_CMAKE_DIR})

# pkg-config: presolve (the exported interface), presolve-cxx (the C++ API),
# presolve-simple (the simple C API).  The prefix is found from the .pc
# file's own place, so the tree can be moved and the same files serve a
# prefix given to cmake --install and the Debian package.
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR} OR IS_ABSOLUTE ${CMAKE_INSTALL_INCLUDEDIR})
  message(FATAL_ERROR "the pkg-config files need CMAKE_INSTALL_LIBDIR and "
                      "CMAKE_INSTALL_INCLUDEDIR relative to the prefix")
endif()
file(RELATIVE_PATH PRESOLVE_PC_TO_PREFIX /prefix/${PRESOLVE_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" PRESOLVE_PC_TO_PREFIX "${PRESOLVE_PC_TO_PREFIX}")
if(BUILD_SHARED_LIBS)
  set(PRESOLVE_PC_PRIVATE_LIBS "")
else()
  set(PRESOLVE_PC_PRIVATE_LIBS "-lstdc++ -lm")
endif()
foreach(pc presolve presolve-cxx presolve-simple)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${PRESOLVE_PKGCONFIG_DIR})
endforeach()

# The Debian package: libraries, headers, CMake and pkg-config files, under
# /usr.  Only for the top project: a project that builds presolve inside
# its own tree has its own packaging.
if(NOT PRESOLVE_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_PACKAGE_NAME presolve)
set(CPACK_PACKAGE_VENDOR "presolve developers")
set(CPACK_PACKAGE_CONTACT "presolve developers <presolve@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Presolve for linear programs: shrinks an LP before the solver and maps the answer back")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# The shlibs file and the ldconfig trigger of a package with shared libraries.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
include(CPack)
