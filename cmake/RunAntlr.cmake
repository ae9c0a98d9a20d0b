# Runs the antlr3 tool quietly: antlr3 3.5 prints a few hundred harmless template
# warnings for C targets, which would bury real messages in every build log.
# The output is shown only when the tool fails.
#   cmake -DTOOL=... -DLIB=... -DOUT=... -DGRAMMAR=... -P RunAntlr.cmake
execute_process(
  COMMAND "${TOOL}" -lib "${LIB}" -o "${OUT}" "${GRAMMAR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "antlr3 failed (${result}):\n${output}")
endif()
