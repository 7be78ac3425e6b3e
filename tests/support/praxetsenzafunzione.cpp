// A lookup library without the lookup function.
extern "C" __attribute__((visibility("default"))) int AltraFunzione()
{
    return 0;
}
