// Mesa's driver reallocs a block it never frees and is unloaded when the test display restarts
// for the legacy profile, so the leak checker sees it without a module to name. After a core
// context has compiled and drawn, the restart also leaves a few calloc'd driver records behind
// the same way. Nothing of ours allocates with realloc or calloc; C++ allocations go through
// operator new and stay checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:__interceptor_realloc\nleak:__interceptor_calloc\n";
}
