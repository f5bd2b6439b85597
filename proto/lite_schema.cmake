# cmake -DIN=<schema> -DOUT=<copy> -P lite_schema.cmake
# Copies a schema and asks for the lite runtime after its package line.
file(READ ${IN} schema)
string(REGEX REPLACE "(\npackage [A-Za-z0-9_.]+;)" "\\1\noption optimize_for = LITE_RUNTIME;" lite "${schema}")
if(lite STREQUAL schema)
  message(FATAL_ERROR "${IN}: no package line to put the lite option after")
endif()
file(WRITE ${OUT} "${lite}")
