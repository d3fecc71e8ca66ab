/* A walk through the library's typical use, with the public header only. */
#include <stdio.h>

#include "ruxdi.h"

int main(void) {
    const RuxLibraryVersion* v = ruxdiGetLibVersion();
    printf("ruxdi %s (%s, built %s)\n", v->versionText, v->fileName, v->buildDateText);
    return 0;
}
