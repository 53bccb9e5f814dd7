// Mesa's driver reallocs a block it never frees and is unloaded when the test display restarts
// for the legacy profile, so the leak checker sees it without a module to name. Nothing of ours
// allocates with realloc; C++ allocations go through operator new and stay checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:__interceptor_realloc\n";
}
