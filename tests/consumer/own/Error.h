// The outside program's own error, a global `Error` named like one of the
// library's headers and one of its classes: the library's headers must never
// take this header for theirs, nor its class clash with theirs.
#pragma once

struct Error
{
    int code = 0;
};
