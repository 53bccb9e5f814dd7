#pragma once

// The names of every feature flag the client knows; the texts are what the server sends.
namespace F2::Constants::Features {

#define KESTREL_FEATURE_ROW(Constant, key, enabled, params, version) inline constexpr char Constant[] = key;
#define KESTREL_FEATURE_NAME(Constant, key) inline constexpr char Constant[] = key;
#include "model/FeatureList.inc"
#undef KESTREL_FEATURE_ROW
#undef KESTREL_FEATURE_NAME

} // namespace F2::Constants::Features
