#pragma once

// The element interface and the live-element registry live below the element tree.
#include "automation/element/Element.h"
