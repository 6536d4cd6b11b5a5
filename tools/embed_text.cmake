# Writes a C++ file holding the bytes of a text file as a function's string_view.
#   cmake -DIN=file -DSHOWN=name -DOUT=file.cpp -DNAME=Function -DHEADER=include/path.h -P embed_text.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR bytes "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
file(WRITE ${OUT}.tmp
  "// Made by tools/embed_text.cmake from ${SHOWN}: edit that file, not this one.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace {\nconst char kText[] = {${body} 0};\n}  // namespace\n\n"
  "std::string_view ${NAME}() { return std::string_view(kText, ${bytes}); }\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
