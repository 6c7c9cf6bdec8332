# The unit that gives every test and fuzz process a home folder of its own
# (test_home.cpp), linked into each of their executables. Included by the
# tests and by the fuzz targets, whichever comes first defines it.
if(NOT TARGET kino_test_home)
  add_library(kino_test_home OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_home.cpp)
endif()
