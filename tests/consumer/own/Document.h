// The outside program's own document, named like one of the library's headers.
#pragma once

#include "Error.h"

struct MyAppDocument
{
    int rows = 0;
    MyAppError lastError;
};
