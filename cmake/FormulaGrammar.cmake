# The formula lexer and parser: generated from math/formula/Formula.g by the antlr3 tool
# at build time and compiled into orvel_math, linked with the ANTLR 3 C runtime.
# math/formula/FormulaTokens.tokens fixes the token numbers that the syntax trees carry.

find_program(ANTLR3_TOOL antlr3)
find_library(ANTLR3C_LIBRARY antlr3c)
find_path(ANTLR3C_INCLUDE_DIR antlr3.h)
if(NOT ANTLR3_TOOL OR NOT ANTLR3C_LIBRARY OR NOT ANTLR3C_INCLUDE_DIR)
  message(FATAL_ERROR "The formula language needs the antlr3 tool and the ANTLR 3 C runtime "
                      "(Debian packages antlr3 and libantlr3c-dev; see scripts/packages.txt). "
                      "Found: tool '${ANTLR3_TOOL}', library '${ANTLR3C_LIBRARY}', "
                      "headers '${ANTLR3C_INCLUDE_DIR}'.")
endif()

set(ORVEL_FORMULA_GRAMMAR "${PROJECT_SOURCE_DIR}/math/formula/Formula.g")
set(ORVEL_FORMULA_VOCABULARY "${PROJECT_SOURCE_DIR}/math/formula/FormulaTokens.tokens")
set(ORVEL_FORMULA_DIR "${PROJECT_BINARY_DIR}/formula")
set(ORVEL_FORMULA_SOURCES "${ORVEL_FORMULA_DIR}/FormulaLexer.c" "${ORVEL_FORMULA_DIR}/FormulaParser.c")
set(ORVEL_FORMULA_HEADERS "${ORVEL_FORMULA_DIR}/FormulaLexer.h" "${ORVEL_FORMULA_DIR}/FormulaParser.h")

add_custom_command(
  OUTPUT ${ORVEL_FORMULA_SOURCES} ${ORVEL_FORMULA_HEADERS}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${ORVEL_FORMULA_DIR}"
  # Run from the grammar's folder so that the recognizers report the name "Formula.g".
  COMMAND "${CMAKE_COMMAND}" -DTOOL=${ANTLR3_TOOL} -DLIB=${PROJECT_SOURCE_DIR}/math/formula
          -DOUT=${ORVEL_FORMULA_DIR} -DGRAMMAR=Formula.g -P "${PROJECT_SOURCE_DIR}/cmake/RunAntlr.cmake"
  DEPENDS "${ORVEL_FORMULA_GRAMMAR}" "${ORVEL_FORMULA_VOCABULARY}" "${PROJECT_SOURCE_DIR}/cmake/RunAntlr.cmake"
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/math/formula"
  COMMENT "Generating the formula lexer and parser from Formula.g"
  VERBATIM)

# Generated code: our warning flags do not apply to it.
set_source_files_properties(${ORVEL_FORMULA_SOURCES} PROPERTIES COMPILE_OPTIONS "-w" GENERATED TRUE)
target_sources(orvel_math PRIVATE ${ORVEL_FORMULA_SOURCES} ${ORVEL_FORMULA_HEADERS})
target_include_directories(orvel_math PRIVATE "${ORVEL_FORMULA_DIR}" "${ANTLR3C_INCLUDE_DIR}")
target_link_libraries(orvel_math PUBLIC "${ANTLR3C_LIBRARY}")
