# Run at install time (from KelvraInstall.cmake, with KELVRA_SOURCE_DIR and
# KELVRA_SUITE_ENTRIES set): writes the messaging registry's entries and the
# desktop files, each naming the programs under the install prefix.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(dest "$ENV{DESTDIR}${prefix}")

foreach(entry IN LISTS KELVRA_SUITE_ENTRIES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 KT_SPECIFIER)
  list(GET fields 1 KT_DISPLAY_NAME)
  list(GET fields 2 program)
  set(KT_PATH "${prefix}/bin/${program}")
  string(REPLACE "&" "&amp;" KT_PATH "${KT_PATH}")
  string(REPLACE "<" "&lt;" KT_PATH "${KT_PATH}")
  string(REPLACE ">" "&gt;" KT_PATH "${KT_PATH}")
  string(REPLACE "\"" "&quot;" KT_PATH "${KT_PATH}")
  configure_file("${KELVRA_SOURCE_DIR}/resources/linux/kelvratalk-entry.xml.in"
                 "${dest}/share/kelvra/kelvratalk/${KT_SPECIFIER}.xml" @ONLY)
endforeach()

# An Exec line quotes the program's path; inside the quotes a backslash, a
# double quote, a backquote and a dollar sign are escaped with a backslash,
# and a desktop file's string escapes double each backslash again. TryExec
# is a plain string: only its backslashes are doubled.
foreach(program kelvra fetchora)
  set(path "${prefix}/bin/${program}")
  string(REPLACE "\\" "\\\\" quoted "${path}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" plain "${path}")
  string(TOUPPER "${program}" upper)
  set(${upper}_EXEC "${quoted}")
  set(${upper}_TRYEXEC "${plain}")
endforeach()
foreach(id com.tovik.Kelvra com.tovik.Fetchora)
  configure_file("${KELVRA_SOURCE_DIR}/resources/linux/${id}.desktop.in"
                 "${dest}/share/applications/${id}.desktop" @ONLY)
endforeach()
message(STATUS "Installing: ${dest}/share/kelvra/kelvratalk and the desktop files")
