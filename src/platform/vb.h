// vb.h — the earlier name of textnumber.h, for the files that still include
// it; remove once none does.
#pragma once
#include "platform/textnumber.h"

namespace vb = textnumber;
