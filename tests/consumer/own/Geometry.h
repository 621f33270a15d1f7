// The outside program's own geometry, named like one of the library's headers.
#pragma once

struct MyAppSize
{
    int width = 0;
    int height = 0;
};
