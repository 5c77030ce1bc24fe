# Run by `cmake --install`: writes the menu entry with the launcher's full installed path
# (VERTIGON_LAUNCHER) from VERTIGON_DESKTOP_TEMPLATE to VERTIGON_DESKTOP_ENTRY, which the
# install rule after this one puts in place.
#
# The Exec key takes a path with spaces or other reserved characters only in double quotes,
# with ", `, $ and \ escaped by a backslash; a % is written twice (it starts a field code), and
# every backslash of a desktop entry's value is itself written twice.
set(exec_path "${VERTIGON_LAUNCHER}")
string(REPLACE "%" "%%" exec_path "${exec_path}")
if(exec_path MATCHES "[^-A-Za-z0-9_./+]")
  string(REPLACE "\\" "\\\\" exec_path "${exec_path}")
  string(REPLACE "\"" "\\\"" exec_path "${exec_path}")
  string(REPLACE "`" "\\`" exec_path "${exec_path}")
  string(REPLACE "$" "\\$" exec_path "${exec_path}")
  set(exec_path "\"${exec_path}\"")
  string(REPLACE "\\" "\\\\" exec_path "${exec_path}")
endif()
set(VERTIGON_EXEC "${exec_path}")
configure_file("${VERTIGON_DESKTOP_TEMPLATE}" "${VERTIGON_DESKTOP_ENTRY}" @ONLY)
