# SPDX-FileCopyrightText: 2026 The T3config developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once the files are in its staging folder: removes the .comment
# section (the compiler's version) from the programs, which cpack's strip
# leaves in place and lintian notes.
if(NOT CPACK_T3_OBJCOPY)
  message(FATAL_ERROR "no objcopy known to remove the .comment section")
endif()
file(GLOB _programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
if(NOT _programs)
  message(FATAL_ERROR "no programs in ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin")
endif()
foreach(_program ${_programs})
  execute_process(COMMAND ${CPACK_T3_OBJCOPY} --remove-section=.comment ${_program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
