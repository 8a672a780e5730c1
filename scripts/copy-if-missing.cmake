# Copies SRC to DST unless DST exists: the list the user saved in the program folder stays.
if(NOT EXISTS "${DST}")
  configure_file("${SRC}" "${DST}" COPYONLY)
endif()
