// set_iter.cpp - The cursor is header-only; this unit keeps the layout.

#include "set_iter.h"
