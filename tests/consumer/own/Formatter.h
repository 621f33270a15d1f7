// A header of the outside program named like one of the library's: were it
// included in the library's stead, the build would stop here.
#pragma once

#error "the outside program's own Formatter.h was included in place of the library's"
