// The Darwin stand-in's <unistd.h>: the system's, with the name of Darwin's confstr that the Mac's
// parts ask, answered by the stand-in (stand_in.cpp); every other name is the system's.
#include_next <unistd.h>

#ifndef TOVALINE_DARWIN_STAND_IN_UNISTD_H
#define TOVALINE_DARWIN_STAND_IN_UNISTD_H

#define _CS_DARWIN_USER_TEMP_DIR 65537

#ifdef __cplusplus
extern "C" {
#endif
size_t standInConfstr(int name, char* buffer, size_t length);
#ifdef __cplusplus
}
#endif

#define confstr standInConfstr

#endif
