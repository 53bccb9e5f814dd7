#pragma once

// The catalogue of server request, answer, event and microservice names. Every entry is
// built before main and never changed, so any thread may read it without a lock.

#include <string>
#include <string_view>
#include <vector>

#include "model/ZrOptionType.h"

namespace F2 {

namespace apiInfo {

// The naming of one request; an empty response name means no answer is expected.
struct ApiRequestInfo {
    ApiRequestInfo(std::string_view requestName, std::string_view requestResponseName, std::string microservice,
                   std::string_view requestVersion)
        : name(requestName)
        , responseName(requestResponseName)
        , microserviceName(std::move(microservice))
        , version(requestVersion)
    {
    }

    std::string name;
    std::string responseName;
    std::string microserviceName;
    std::string version;
};

// The naming of one pushed event.
struct EventInfo {
    EventInfo(std::string_view eventName, std::string_view microservice, std::string_view eventVersion)
        : name(eventName), microserviceName(microservice), version(eventVersion)
    {
    }

    std::string name;
    std::string microserviceName;
    std::string version;
};

#define API_MICROSERVICE(constant, text) inline const std::string constant = text;
#include "command/ApiCatalogue.inc"

#define API_REQUEST(constant, name, responseName, microservice, version)                                         \
    inline const ApiRequestInfo constant{name, responseName, microservice, version};
#define API_EVENT(constant, name, microservice, version) inline const EventInfo constant{name, microservice, version};
#include "command/ApiCatalogue.inc"

} // namespace apiInfo

namespace requestName {
#define REQUEST_NAME(constant, text) inline const std::string constant = text;
#include "command/ApiCatalogue.inc"
} // namespace requestName

namespace responseName {
#define RESPONSE_NAME(constant, text) inline const std::string constant = text;
#include "command/ApiCatalogue.inc"
} // namespace responseName

namespace msName {
#define MS_NAME(constant, text) inline const std::string constant = text;
#include "command/ApiCatalogue.inc"
} // namespace msName

namespace msInfo {

// The microservice and version that serve the instrument lists of one margin type.
struct MarginInstrumentInfo {
    std::string microserviceName;
    std::string version;
};

#define MARGIN_INSTRUMENT(constant, microservice, version) inline const MarginInstrumentInfo constant{microservice, version};
#include "command/ApiCatalogue.inc"

} // namespace msInfo

namespace CommonName {
#define COMMON_NAME(constant, text) inline const std::string constant = text;
#include "command/ApiCatalogue.inc"
} // namespace CommonName

namespace Constants::FX {
inline const std::string MS_TRADING_FX_OPTION = "trading-fx-option";
} // namespace Constants::FX

// Lookups that walk a group try its members in this order.
inline const std::vector<ZrOptionType> MARGINAL_TYPES = {ZrOptionType::MARGINAL_CFD, ZrOptionType::MARGINAL_CRYPTO,
                                                         ZrOptionType::MARGINAL_FOREX};
inline const std::vector<ZrOptionType> CFD_TYPES = {ZrOptionType::CFD, ZrOptionType::CRYPTO, ZrOptionType::FOREX};
inline const std::vector<ZrOptionType> BINARY_TYPES = {ZrOptionType::BINARY, ZrOptionType::TURBO};

} // namespace F2
