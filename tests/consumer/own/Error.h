// The outside program's own error, named like one of the library's headers:
// the library's headers must never take this one for theirs.
#pragma once

struct MyAppError
{
    int code = 0;
};
