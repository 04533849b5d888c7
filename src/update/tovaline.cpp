#include "update/tovaline.h"
