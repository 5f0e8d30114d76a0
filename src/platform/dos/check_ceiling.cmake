# Fails when FILE is larger than CEILING bytes (the viewer stub's ceiling,
# set in this folder's CMakeLists.txt).
#   cmake -DFILE=viewer.exe -DCEILING=28160 -P check_ceiling.cmake
file(SIZE ${FILE} bytes)
if(bytes GREATER CEILING)
  message(FATAL_ERROR "${FILE}: ${bytes} bytes, above the stub's ceiling of ${CEILING} "
                      "(SELFDOC_STUB_CEILING_BYTES in src/platform/dos/CMakeLists.txt)")
endif()
message(STATUS "${FILE}: ${bytes} bytes, ceiling ${CEILING}")
