/* A host that is not a Qt program: it loads the module by path and calls a
   field lookup and the modal customer choice, printing what they give. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef int (*Lookup)(int, const char*, char*);
typedef int (*Choice)(int, char*);

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    Lookup lookup = (Lookup)dlsym(library, "DecodificaCampoClienteE");
    Choice choice = (Choice)dlsym(library, "EditClienteE");
    if (!lookup || !choice)
        return 4;
    static char field[65536];
    strcpy(field, "RAGSOC");
    int length = lookup(1, "0001", field);
    printf("DECODIFICA %d %s\n", length, field);
    static char code[65536];
    length = choice(1, code);
    printf("SCELTA %d %s\n", length, code);
    fflush(stdout);
    return 0;
}
