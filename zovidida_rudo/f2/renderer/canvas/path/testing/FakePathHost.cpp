#include "f2/renderer/canvas/path/testing/FakePathHost.h"
