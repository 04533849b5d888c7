// The Darwin stand-in's <fcntl.h>: the system's, with Darwin's F_FULLFSYNC, answered by the
// stand-in (stand_in.cpp); every other command is the system's.
#include_next <fcntl.h>

#ifndef TOVALINE_DARWIN_STAND_IN_FCNTL_H
#define TOVALINE_DARWIN_STAND_IN_FCNTL_H

#define F_FULLFSYNC 51

#ifdef __cplusplus
extern "C" {
#endif
int standInFcntl(int fd, int command, ...);
#ifdef __cplusplus
}
#endif

#define fcntl standInFcntl

#endif
