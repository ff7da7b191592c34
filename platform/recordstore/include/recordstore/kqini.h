// The INI file helpers live below the record store.
#pragma once

#include "helpers/kqini.h"
