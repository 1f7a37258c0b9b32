# CPack runs this after installing the package's files into its staging folder, for what
# only the Debian package has: the programs stripped as Debian's dh_strip does it (debug
# information and the compiler's .comment and .note sections removed), and lintian's
# overrides.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs "${usr}/games/*" "${usr}/bin/*")
if(NOT programs)
  message(FATAL_ERROR "package_staging: no programs under ${usr}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_QUILLFEN_STRIP}" --remove-section=.comment --remove-section=.note
                          --strip-unneeded "${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "package_staging: could not strip ${program}")
  endif()
endforeach()
# Its mode set, not taken from the checkout (git archive, for one, gives 0664).
configure_file("${CPACK_QUILLFEN_SOURCE_DIR}/lintian-overrides"
               "${usr}/share/lintian/overrides/quillfen" COPYONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
